/* Answer times of a window to the window manager's ping (_NET_WM_PING), as a window manager
 * would see them: a program whose GUI thread stands still answers late or not at all.
 *
 *   cc -O2 -o /tmp/wm-ping scripts/wm-ping.c -lX11
 *   DISPLAY=:1 /tmp/wm-ping WINDOW SECONDS      (WINDOW: e.g. `xdotool search --name 药店业务管理系统`)
 *
 * Pings every 50 ms for SECONDS, prints each answer slower than 0.2 s as it comes and, at the
 * end, the slowest one. A measuring tool for docs/performance.md, not part of the program. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <time.h>

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s WINDOW SECONDS\n", argv[0]);
        return 2;
    }
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "no display\n");
        return 2;
    }
    const Window w = strtoul(argv[1], NULL, 0);
    const double seconds = atof(argv[2]);
    const Window root = DefaultRootWindow(d);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    /* The answer goes to the root window with the structure masks. */
    XSelectInput(d, root, SubstructureNotifyMask | StructureNotifyMask);
    const int fd = ConnectionNumber(d);
    const double start = now();
    double slowest = 0;
    unsigned long stamp = 1;
    while (now() - start < seconds) {
        XEvent e = {0};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = (long)ping;
        e.xclient.data.l[1] = (long)++stamp;
        e.xclient.data.l[2] = (long)w;
        const double sent = now();
        XSendEvent(d, w, False, NoEventMask, &e);
        XFlush(d);
        int answered = 0;
        while (!answered) {
            while (XPending(d)) {
                XEvent r;
                XNextEvent(d, &r);
                if (r.type == ClientMessage && r.xclient.message_type == protocols
                    && (Atom)r.xclient.data.l[0] == ping && (unsigned long)r.xclient.data.l[1] == stamp)
                    answered = 1;
            }
            if (answered)
                break;
            if (now() - sent > 300) {
                printf("no answer in 300 s\n");
                return 1;
            }
            fd_set s;
            FD_ZERO(&s);
            FD_SET(fd, &s);
            struct timeval tv = {0, 20000};
            select(fd + 1, &s, NULL, NULL, &tv);
        }
        const double took = now() - sent;
        if (took > slowest)
            slowest = took;
        if (took > 0.2)
            printf("%.1f s: answered after %.3f s\n", now() - start, took);
        fflush(stdout);
        const struct timespec pause = {0, 50000000};
        nanosleep(&pause, NULL);
    }
    printf("slowest answer %.3f s\n", slowest);
    return 0;
}
