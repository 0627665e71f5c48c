# Warnings and sanitizers shared by every target of the project.
function(lp_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(LP_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# float-cast-overflow is not part of GCC's "undefined" group: without it a double cast to an integer it
# does not fit (a frame count of 1e300) passes the tests silently.
if(LP_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
