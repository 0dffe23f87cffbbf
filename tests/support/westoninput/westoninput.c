// A weston module for the tests: a seat with a pointer and a keyboard, driven by text lines
// written into the FIFO that TANDREL_WESTON_INPUT names. Weston's headless back end has no
// seat at all (so no clipboard, no keyboard focus, no drag), and the plugin that weston's own
// tests drive input with is not installed; this one feeds events into the compositor exactly
// where a back end feeds those of real devices, so clients see ordinary input.
//
// Lines, one command each:
//   motion X Y        pointer to output coordinates X, Y
//   button CODE 1|0   press or release a button (linux/input-event-codes.h, 272 = left)
//   key CODE 1|0      press or release a key (evdev code, 28 = Enter)
//   wait MS           hold the following lines back for MS milliseconds
//   note-focus        remember which surface has the keyboard focus
//   wait-new-focus MS hold the following lines back until another surface than the noted one
//                     has the keyboard focus (a window or dialog that opened), MS at most
//   wait-drag MS      hold the following lines back until a client has started a drag with
//                     the pointer, MS at most
//
// Load it with: weston --backend=headless-backend.so --modules=/path/tandrel-weston-input.so
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <libweston/libweston.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Exported by libweston 10 for its back ends, declared only in its private headers.
void weston_seat_init(struct weston_seat* seat, struct weston_compositor* compositor,
                      const char* name);
void weston_seat_release(struct weston_seat* seat);
void weston_seat_init_pointer(struct weston_seat* seat);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);
void notify_motion_absolute(struct weston_seat* seat, const struct timespec* time, double x,
                            double y);
void notify_button(struct weston_seat* seat, const struct timespec* time, int32_t button,
                   enum wl_pointer_button_state state);
void notify_pointer_frame(struct weston_seat* seat);
void notify_key(struct weston_seat* seat, const struct timespec* time, uint32_t key,
                enum wl_keyboard_key_state state, enum weston_key_state_update update);

struct input {
    struct weston_seat seat;
    int fd;
    struct wl_event_source* readable;
    struct wl_event_source* timer;
    int waiting;
    // While waiting for a condition: the condition, the polls left.
    int (*condition)(struct input*);
    int polls;
    struct weston_surface* noted_focus;
    char pending[16384];
    size_t length;
    struct wl_listener destroy;
};

enum { poll_ms = 10 };

static struct weston_surface* keyboard_focus(struct input* input) {
    struct weston_keyboard* keyboard = weston_seat_get_keyboard(&input->seat);
    return keyboard ? keyboard->focus : NULL;
}

static int has_new_focus(struct input* input) {
    struct weston_surface* focus = keyboard_focus(input);
    return focus && focus != input->noted_focus;
}

static int drag_started(struct input* input) {
    struct weston_pointer* pointer = weston_seat_get_pointer(&input->seat);
    return pointer && pointer->grab != &pointer->default_grab;
}

// Starts polling for condition, at most milliseconds long.
static int poll_for(struct input* input, int (*condition)(struct input*), int milliseconds) {
    input->condition = condition;
    input->polls = milliseconds / poll_ms + 1;
    return poll_ms;
}

// Runs one command; returns the milliseconds to wait before the next one.
static int run_line(struct input* input, const char* line) {
    struct timespec now;
    weston_compositor_get_time(&now);
    double x;
    double y;
    unsigned code;
    int pressed;
    int milliseconds;
    if (sscanf(line, "motion %lf %lf", &x, &y) == 2) {
        notify_motion_absolute(&input->seat, &now, x, y);
        notify_pointer_frame(&input->seat);
    } else if (sscanf(line, "button %u %d", &code, &pressed) == 2) {
        notify_button(&input->seat, &now, (int32_t)code,
                      pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        notify_pointer_frame(&input->seat);
    } else if (sscanf(line, "key %u %d", &code, &pressed) == 2) {
        notify_key(&input->seat, &now, code,
                   pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED,
                   STATE_UPDATE_AUTOMATIC);
    } else if (sscanf(line, "wait %d", &milliseconds) == 1 && milliseconds > 0) {
        return milliseconds;
    } else if (strcmp(line, "note-focus") == 0) {
        input->noted_focus = keyboard_focus(input);
    } else if (sscanf(line, "wait-new-focus %d", &milliseconds) == 1 && milliseconds > 0) {
        return poll_for(input, has_new_focus, milliseconds);
    } else if (sscanf(line, "wait-drag %d", &milliseconds) == 1 && milliseconds > 0) {
        return poll_for(input, drag_started, milliseconds);
    } else if (line[0] != '\0') {
        weston_log("tandrel-weston-input: unknown command '%s'\n", line);
    }
    return 0;
}

// Runs the complete lines received so far, up to the first wait.
static void run_pending(struct input* input) {
    while (!input->waiting) {
        char* end = memchr(input->pending, '\n', input->length);
        if (!end) {
            return;
        }
        *end = '\0';
        const int wait = run_line(input, input->pending);
        const size_t used = (size_t)(end - input->pending) + 1;
        memmove(input->pending, end + 1, input->length - used);
        input->length -= used;
        if (wait > 0) {
            input->waiting = 1;
            wl_event_source_timer_update(input->timer, wait);
        }
    }
}

static int on_timer(void* data) {
    struct input* input = data;
    if (input->condition) {
        if (!input->condition(input)) {
            if (--input->polls > 0) {
                wl_event_source_timer_update(input->timer, poll_ms);
                return 0;
            }
            weston_log("tandrel-weston-input: gave up waiting\n");
        }
        input->condition = NULL;
    }
    input->waiting = 0;
    run_pending(input);
    return 0;
}

static int on_readable(int fd, uint32_t mask, void* data) {
    (void)mask;
    struct input* input = data;
    for (;;) {
        if (input->length == sizeof input->pending) {
            weston_log("tandrel-weston-input: line too long, dropped\n");
            input->length = 0;
        }
        const ssize_t n =
            read(fd, input->pending + input->length, sizeof input->pending - input->length);
        if (n <= 0) {
            break;
        }
        input->length += (size_t)n;
    }
    run_pending(input);
    return 0;
}

static void on_destroy(struct wl_listener* listener, void* data) {
    (void)data;
    struct input* input = wl_container_of(listener, input, destroy);
    wl_event_source_remove(input->readable);
    wl_event_source_remove(input->timer);
    close(input->fd);
    weston_seat_release(&input->seat);
    free(input);
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
    (void)argc;
    (void)argv;
    const char* path = getenv("TANDREL_WESTON_INPUT");
    if (!path || !*path) {
        weston_log("tandrel-weston-input: TANDREL_WESTON_INPUT names no FIFO\n");
        return -1;
    }
    // Open for writing too, so that the FIFO never reports an end when a writer closes.
    const int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        weston_log("tandrel-weston-input: %s: %s\n", path, strerror(errno));
        return -1;
    }
    struct input* input = calloc(1, sizeof *input);
    if (!input) {
        close(fd);
        return -1;
    }
    input->fd = fd;
    weston_seat_init(&input->seat, compositor, "default");
    weston_seat_init_pointer(&input->seat);
    if (weston_seat_init_keyboard(&input->seat, NULL) < 0) {
        weston_log("tandrel-weston-input: no keyboard\n");
    }
    struct wl_event_loop* loop = wl_display_get_event_loop(compositor->wl_display);
    input->readable = wl_event_loop_add_fd(loop, fd, WL_EVENT_READABLE, on_readable, input);
    input->timer = wl_event_loop_add_timer(loop, on_timer, input);
    input->destroy.notify = on_destroy;
    wl_signal_add(&compositor->destroy_signal, &input->destroy);
    weston_log("tandrel-weston-input: seat ready, reading %s\n", path);
    return 0;
}
