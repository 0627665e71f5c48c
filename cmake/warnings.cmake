# Warnings and sanitizers shared by every target of the project.
function(lp_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(LP_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(LP_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
