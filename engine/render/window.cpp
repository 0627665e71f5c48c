#include "engine/render/window.hpp"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <stb_image_write.h>
#include <wayland-client-core.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/media/sdl_input.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/ui_renderer.hpp"

namespace lp::render {

namespace {

constexpr float k_font_pixels = 48;  // baked once, drawn at any size
const char* const k_fonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The processor time of every thread of the process so far, in milliseconds.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// While SDL looks for a display it tries the Wayland client library, which prints to standard error when it
// finds none ("XDG_RUNTIME_DIR is invalid or not set" on every start without a display). The player hears
// once, from us, that there is no display; the library's own lines go to the log at debug level.
__attribute__((format(printf, 1, 0))) void wayland_to_log(const char* format, va_list args) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  std::string_view text(message);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  log::debug("window: wayland: {}", text);
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return nullptr;
  };
  // The finger is the pointer on a touch screen: no made-up mouse clicks from touches, or the reverse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // SDL loads the same client library, so the handler holds for its calls too.
  wl_log_set_handler_client(wayland_to_log);
  std::unique_ptr<Window> w(new Window());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
    return fail(std::string("no display (") + SDL_GetError() + ")");
  w->m_owns_video = true;
  if (options.needs_display) {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const std::string chosen = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((!asked || !*asked) && (chosen == "offscreen" || chosen == "dummy")) return fail("no display");
  }

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  w->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                 options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->m_window) return fail(std::string("no window (") + SDL_GetError() + ")");
  w->m_context = SDL_GL_CreateContext(w->m_window);
  if (!w->m_context) return fail(std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")");
  SDL_GL_MakeCurrent(w->m_window, w->m_context);
  if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!options.vsync) SDL_GL_SetSwapInterval(0);

  try {
    w->m_scene = std::make_unique<SceneRenderer>();
    w->m_ui_gl = std::make_unique<UiGl>();
  } catch (const std::exception& e) {
    return fail(e.what());
  }

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  for (const char* file : k_fonts) {
    if (SDL_RWops* probe = SDL_RWFromFile(file, "rb")) {
      SDL_RWclose(probe);
      w->m_font = io.Fonts->AddFontFromFileTTF(file, k_font_pixels);
      if (w->m_font) {
        w->m_font_pixels = k_font_pixels;
        break;
      }
    }
  }
  if (!w->m_font) {
    log::warn("window: no DejaVu font found; texts use the small built-in font");
    w->m_font = io.Fonts->AddFontDefault();
  }
  ImGui_ImplSDL2_InitForOpenGL(w->m_window, w->m_context);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  w->m_imgui = true;
  log::info("window: {}x{} ({}), OpenGL {} on {}", options.width, options.height, SDL_GetCurrentVideoDriver(),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return w;
}

Window::~Window() {
  if (m_imgui) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
  m_scene.reset();
  m_ui_gl.reset();
  if (m_context) SDL_GL_DeleteContext(m_context);
  if (m_window) SDL_DestroyWindow(m_window);
  if (m_owns_video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

bool Window::poll_events(Engine& engine) {
  bool open = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_F11 && !event.key.repeat) toggle_fullscreen();
        feed_sdl_event(engine.input(), event);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_FINGERDOWN:
        if (overlay_takes(event)) break;
        m_ui.handle_sdl_event(engine, event, size());
        break;
      case SDL_MOUSEBUTTONUP:
      case SDL_FINGERUP:
        m_ui.handle_sdl_event(engine, event, size());
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          m_ui.cancel_all();
          engine.input().reset();  // no key stays held while another window has the keyboard
        }
        break;
      default:
        feed_sdl_event(engine.input(), event);
        break;
    }
  }
  return open;
}

void Window::queue_mouse_button(Vec2 at, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.windowID = SDL_GetWindowID(m_window);
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = static_cast<int>(at.x);
  event.button.y = static_cast<int>(at.y);
  SDL_PushEvent(&event);
}

void Window::render(const Engine& engine, int width, int height) {
  // The UI's shapes are laid out while the driver draws the shadow map, then the world and the UI go out.
  m_scene->prepare(engine, width, height);
  // The OpenGL backend keeps the font atlas texture; the draw lists go out through UiGl.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  int mx = 0, my = 0;
  const bool inside = (SDL_GetMouseFocus() == m_window);
  SDL_GetMouseState(&mx, &my);
  const std::optional<Vec2> mouse = inside ? std::optional<Vec2>(Vec2(mx, my)) : std::nullopt;
  // Text in the world goes under the UI.
  if (m_scene->has_camera())
    draw_text_meshes(engine, *ImGui::GetBackgroundDrawList(), m_font, m_scene->view_proj(), m_scene->camera_up(),
                     size());
  draw_canvases(engine, *ImGui::GetBackgroundDrawList(), m_font, m_font_pixels, size(), mouse);
  draw_overlay();
  draw_notice(engine);
  draw_error();
  ImGui::Render();
  m_scene->draw_world();
  // The rasteriser starts on the world while the UI's shapes are sent.
  glFlush();
  m_ui_gl->draw(*ImGui::GetDrawData(), width, height);
}

bool Window::draw(const Engine& engine) {
  const Vec2 pixels = pixel_size();
  if (pixels.x <= 0 || pixels.y <= 0 || (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED)) return false;
  const auto start = Clock::now();
  const double cpu_start = process_cpu_ms();
  render(engine, static_cast<int>(pixels.x), static_cast<int>(pixels.y));
  const double submit = ms_since(start);
  glFinish();
  const double total = ms_since(start);
  m_draw_ms[m_timed % k_timed_frames] = total;
  m_submit_ms[m_timed % k_timed_frames] = submit;
  m_cpu_ms[m_timed % k_timed_frames] = process_cpu_ms() - cpu_start;
  ++m_timed;
  SDL_GL_SwapWindow(m_window);
  return true;
}

bool Window::screenshot(const Engine& engine, const std::filesystem::path& file, std::string* error) {
  const Vec2 pixels = pixel_size();
  const int w = static_cast<int>(pixels.x), h = static_cast<int>(pixels.y);
  if (w <= 0 || h <= 0) {
    if (error) *error = "the window has no area to read";
    return false;
  }
  // The back buffer is undefined after a swap: draw the same state again and read it before swapping.
  render(engine, w, h);
  std::vector<unsigned char> pixels_rgb(static_cast<std::size_t>(w) * h * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels_rgb.data());
  SDL_GL_SwapWindow(m_window);
  stbi_flip_vertically_on_write(1);
  // Encoded in memory and written here, so that a short write (a full disk) fails the shot instead of
  // leaving a truncated file behind a success.
  std::vector<unsigned char> png;
  const auto append = [](void* out, void* data, int size) {
    auto& buffer = *static_cast<std::vector<unsigned char>*>(out);
    const auto* bytes = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &png, w, h, 3, pixels_rgb.data(), w * 3)) {
    if (error) *error = "cannot encode the picture for '" + file.string() + "'";
    return false;
  }
  std::FILE* out = std::fopen(file.string().c_str(), "wb");
  const bool written = out && std::fwrite(png.data(), 1, png.size(), out) == png.size();
  const bool closed = out && std::fclose(out) == 0;
  if (!written || !closed) {
    if (error) *error = "cannot write '" + file.string() + "'";
    std::error_code ignored;
    // A regular file is removed rather than left half written; a device (say /dev/full) is left alone.
    if (out && std::filesystem::is_regular_file(file, ignored)) std::filesystem::remove(file, ignored);
    return false;
  }
  return true;
}

void Window::show_notice(std::string text, double seconds) {
  m_notice = std::move(text);
  m_notice_seconds = seconds;
  m_notice_since = -1;
}

void Window::draw_notice(const Engine& engine) {
  if (m_notice.empty()) return;
  const double now = engine.clock().unscaled_time();
  if (m_notice_since < 0) m_notice_since = now;
  const double shown = now - m_notice_since;
  if (shown >= m_notice_seconds) {
    m_notice.clear();
    return;
  }
  // A dark band over everything, just below where a screen's top bar ends, that fades out in its last half
  // second.
  const float alpha = static_cast<float>(std::clamp((m_notice_seconds - shown) / 0.5, 0.0, 1.0));
  const Vec2 window = size();
  const float text_size = std::max(16.0f, window.y / 30);
  const ImVec2 text = m_font->CalcTextSizeA(text_size, window.x, 0, m_notice.c_str());
  const float pad = text_size * 0.5f;
  const ImVec2 top_left{std::round((window.x - text.x) / 2 - pad), std::round(window.y * 0.13f)};
  const ImVec2 bottom_right{top_left.x + text.x + 2 * pad, top_left.y + text.y + 2 * pad};
  ImDrawList& list = *ImGui::GetForegroundDrawList();
  const auto shade = [alpha](int r, int g, int b, int a) {
    return IM_COL32(r, g, b, static_cast<int>(static_cast<float>(a) * alpha));
  };
  list.AddRectFilled(top_left, bottom_right, shade(24, 24, 28, 230), pad * 0.5f);
  list.AddRect(top_left, bottom_right, shade(240, 180, 40, 255), pad * 0.5f, 0, 2);
  list.AddText(m_font, text_size, {top_left.x + pad, top_left.y + pad}, shade(255, 255, 255, 255), m_notice.c_str());
}

void Window::set_overlay(OverlaySource source, OverlayPointer pointer) {
  m_overlay = std::move(source);
  m_overlay_pointer = std::move(pointer);
}

bool Window::overlay_takes(const SDL_Event& event) {
  if (!m_overlay_pointer) return false;
  const Vec2 window = size();
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    // A press that SDL made up from a finger comes as the finger itself.
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
    return m_overlay_pointer(Vec2(event.button.x, event.button.y), window);
  }
  if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
  return m_overlay_pointer(Vec2(event.tfinger.x * window.x, event.tfinger.y * window.y), window);
}

void Window::draw_overlay() {
  if (!m_overlay) return;
  const auto colour = [](OverlayColor c) { return IM_COL32(c.r, c.g, c.b, c.a); };
  ImDrawList& list = *ImGui::GetForegroundDrawList();
  for (const OverlayItem& item : m_overlay(size())) {
    const ImVec2 a{item.min.x, item.min.y};
    const ImVec2 b{item.min.x + item.size.x, item.min.y + item.size.y};
    if (item.fill.a) list.AddRectFilled(a, b, colour(item.fill));
    if (item.border.a) list.AddRect(a, b, colour(item.border), 0, 0, 2);
    if (item.text.empty() || !item.text_color.a) continue;
    // Measured at one pixel a line, then scaled to fit inside the rectangle with a small margin.
    const ImVec2 unit = m_font->CalcTextSizeA(1, FLT_MAX, 0, item.text.c_str());
    const int lines = 1 + static_cast<int>(std::count(item.text.begin(), item.text.end(), '\n'));
    const float pad = std::min(item.size.x, item.size.y) * 0.08f;
    float text_size =
        std::min((item.size.x - 2 * pad) / std::max(unit.x, 1e-3f), (item.size.y - 2 * pad) / std::max(unit.y, 1e-3f));
    text_size = std::min(text_size, (item.size.y - 2 * pad) / static_cast<float>(lines));
    if (item.text_size > 0) text_size = std::min(text_size, item.text_size);
    if (text_size < 4) continue;
    // Each line centred on its own.
    const float line_height = text_size * unit.y / static_cast<float>(lines);
    float y = std::round(a.y + (item.size.y - line_height * static_cast<float>(lines)) / 2);
    std::string_view rest = item.text;
    while (true) {
      const std::size_t cut = rest.find('\n');
      const std::string_view line = rest.substr(0, cut);
      const ImVec2 width = m_font->CalcTextSizeA(text_size, FLT_MAX, 0, line.data(), line.data() + line.size());
      list.AddText(m_font, text_size, {std::round(a.x + (item.size.x - width.x) / 2), y}, colour(item.text_color),
                   line.data(), line.data() + line.size());
      y += line_height;
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
  }
}

void Window::show_error(std::string title, std::string detail) {
  m_error_title = std::move(title);
  m_error_detail = std::move(detail);
}

void Window::draw_error() {
  if (m_error_title.empty()) return;
  // The scene behind is darkened to near black; a panel in the middle holds the title, the error wrapped to
  // the panel's width, and what the player can do.
  const Vec2 window = size();
  ImDrawList& list = *ImGui::GetForegroundDrawList();
  list.AddRectFilled({0, 0}, {window.x, window.y}, IM_COL32(8, 8, 12, 235));
  const float title_size = std::max(20.0f, window.y / 22);
  const float text_size = std::max(14.0f, window.y / 40);
  const float pad = text_size;
  const float width = std::round(std::min(window.x - 2 * pad, std::max(window.x * 0.8f, 320.0f)));
  const float inner = width - 2 * pad;
  const char* const hint = "Close the window to quit.";
  const ImVec2 title = m_font->CalcTextSizeA(title_size, FLT_MAX, inner, m_error_title.c_str());
  const ImVec2 detail = m_font->CalcTextSizeA(text_size, FLT_MAX, inner, m_error_detail.c_str());
  const ImVec2 footer = m_font->CalcTextSizeA(text_size, FLT_MAX, inner, hint);
  const float height = title.y + detail.y + footer.y + 2 * pad + 2 * text_size;
  const ImVec2 top_left{std::round((window.x - width) / 2), std::round(std::max(pad, (window.y - height) / 2))};
  const ImVec2 bottom_right{top_left.x + width, top_left.y + height};
  list.AddRectFilled(top_left, bottom_right, IM_COL32(36, 20, 22, 255), pad * 0.5f);
  list.AddRect(top_left, bottom_right, IM_COL32(230, 80, 60, 255), pad * 0.5f, 0, 3);
  float y = top_left.y + pad;
  list.AddText(m_font, title_size, {top_left.x + pad, y}, IM_COL32(255, 210, 200, 255), m_error_title.c_str(), nullptr,
               inner);
  y += title.y + text_size;
  list.AddText(m_font, text_size, {top_left.x + pad, y}, IM_COL32(255, 255, 255, 255), m_error_detail.c_str(), nullptr,
               inner);
  y += detail.y + text_size;
  list.AddText(m_font, text_size, {top_left.x + pad, y}, IM_COL32(200, 200, 200, 255), hint, nullptr, inner);
}

FrameTimes Window::frame_times() const {
  FrameTimes t;
  t.frames = std::min(m_timed, k_timed_frames);
  if (t.frames == 0) return t;
  for (std::size_t i = 0; i < t.frames; ++i) {
    t.draw_ms += m_draw_ms[i];
    t.submit_ms += m_submit_ms[i];
    t.cpu_ms += m_cpu_ms[i];
  }
  t.draw_ms /= static_cast<double>(t.frames);
  t.submit_ms /= static_cast<double>(t.frames);
  t.cpu_ms /= static_cast<double>(t.frames);
  return t;
}

void Window::toggle_fullscreen() {
  const bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    log::warn("window: full screen switch failed: {}", SDL_GetError());
}

Vec2 Window::size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(m_window, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::pixel_size() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_window, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace lp::render
