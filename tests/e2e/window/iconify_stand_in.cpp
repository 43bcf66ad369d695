// The window manager's iconify duty for the end-to-end checks, which run without a window manager:
// a client's request to iconify a window (the WM_CHANGE_STATE message that `xdotool
// windowminimize` sends to the root window) unmaps that window and marks it Iconic in WM_STATE;
// a top-level window that is mapped is marked Normal again, and one that its client withdraws
// (the synthetic UnmapNotify of ICCCM 4.1.4) Withdrawn. Each of these is logged on standard output
// ("iconified 0x...", "mapped 0x...", "withdrawn 0x..."). Nothing else of a window manager.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint32_t kWithdrawnState = 0;
constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

void setWmState(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wmState,
                std::uint32_t state) {
  const std::uint32_t value[2] = {state, XCB_WINDOW_NONE};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, value);
}

void log(const char* what, xcb_window_t window) {
  std::printf("%s 0x%x\n", what, static_cast<unsigned>(window));
  std::fflush(stdout);
}

}  // namespace

int main() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    std::fputs("iconify_stand_in: no X display\n", stderr);
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_atom_t changeState = internAtom(connection, "WM_CHANGE_STATE");
  const xcb_atom_t wmState = internAtom(connection, "WM_STATE");
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);
  std::puts("ready");
  std::fflush(stdout);

  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
    switch (event->response_type & 0x7f) {
      case XCB_CLIENT_MESSAGE: {
        auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (message->type == changeState && message->format == 32 &&
            message->data.data32[0] == kIconicState) {
          setWmState(connection, message->window, wmState, kIconicState);
          xcb_unmap_window(connection, message->window);
          log("iconified", message->window);
        }
        break;
      }
      case XCB_MAP_NOTIFY: {
        auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (map->event == root && map->override_redirect == 0) {
          setWmState(connection, map->window, wmState, kNormalState);
          log("mapped", map->window);
        }
        break;
      }
      case XCB_UNMAP_NOTIFY: {
        auto* unmap = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
        const bool synthetic = (event->response_type & 0x80) != 0;
        if (synthetic && unmap->event == root) {
          setWmState(connection, unmap->window, wmState, kWithdrawnState);
          log("withdrawn", unmap->window);
        }
        break;
      }
      default:
        break;
    }
    std::free(event);
    xcb_flush(connection);
  }
  xcb_disconnect(connection);
  return 0;
}
