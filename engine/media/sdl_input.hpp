#pragma once
// The window's SDL events into the engine's input state.

union SDL_Event;

namespace lp {

class Input;

/** Takes one SDL event: keys (queued for the next frame), controllers joining and leaving, their sticks and
 *  buttons. Other events are ignored. */
void feed_sdl_event(Input& input, const SDL_Event& event);

}  // namespace lp
