/* Preloaded into the X server next to umockdev's library. It makes the pty behind the emulated
 * /dev/input node look like an evdev mouse: fstat() reports the node's major:minor (umockdev 0.17
 * only fixes stat() by path, and libinput compares the udev device of the open fd) and the evdev
 * ioctls are answered here, for any buffer length the caller asks with.
 *
 * The X server's umockdev testbed maps pty names to the emulated device number through
 * $UMOCKDEV_DIR/dev/.ptymap/<pty path with '/' -> '_'>, a symlink whose target is "major:minor".
 *
 * The device's identity comes from the compiler command line (see xorg_world.py). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <linux/input.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#ifndef MOUSE_NAME
#define MOUSE_NAME "Test World Mouse"
#endif
#ifndef MOUSE_BUS
#define MOUSE_BUS 0x03
#endif
#ifndef MOUSE_VENDOR
#define MOUSE_VENDOR 0x1209
#endif
#ifndef MOUSE_PRODUCT
#define MOUSE_PRODUCT 0x4c54
#endif
#ifndef MOUSE_VERSION
#define MOUSE_VERSION 0x0001
#endif
#ifndef MOUSE_MAJOR
#define MOUSE_MAJOR 13
#endif

#define PTY_MAJOR_FIRST 136
#define PTY_MAJOR_LAST 143

typedef int (*fstat_fn)(int, struct stat *);
typedef int (*fstat64_fn)(int, struct stat64 *);
typedef int (*fxstat_fn)(int, int, struct stat *);
typedef int (*fxstat64_fn)(int, int, struct stat64 *);
typedef int (*ioctl_fn)(int, unsigned long, ...);

static void *next_symbol(const char *name)
{
    void *fn = dlsym(RTLD_NEXT, name);
    if (fn == NULL) {
        fprintf(stderr, "emulated_mouse_preload: no %s after this library\n", name);
        abort();
    }
    return fn;
}

/* The emulated device number of a pty fd the testbed maps, or 0. Called with the fd's real
 * st_rdev so that fds that are no pty cost nothing. */
static dev_t emulated_rdev(int fd, dev_t real_rdev)
{
    if (major(real_rdev) < PTY_MAJOR_FIRST || major(real_rdev) > PTY_MAJOR_LAST)
        return 0;
    const char *root = getenv("UMOCKDEV_DIR");
    if (root == NULL)
        return 0;
    int saved_errno = errno;
    dev_t result = 0;
    char link[64], target[4096], map[4096 + 256], majmin[32];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n > 0) {
        target[n] = '\0';
        for (char *p = target; *p; ++p)
            if (*p == '/')
                *p = '_';
        snprintf(map, sizeof map, "%s/dev/.ptymap/%s", root, target);
        n = readlink(map, majmin, sizeof majmin - 1);
        if (n > 0) {
            majmin[n] = '\0';
            unsigned ma, mi;
            if (sscanf(majmin, "%u:%u", &ma, &mi) == 2)
                result = makedev(ma, mi);
        }
    }
    errno = saved_errno;
    return result;
}

static int is_emulated_mouse(int fd)
{
    struct stat st;
    static fstat_fn real_fstat;
    if (real_fstat == NULL)
        real_fstat = (fstat_fn)next_symbol("fstat");
    if (real_fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return 0;
    dev_t dev = emulated_rdev(fd, st.st_rdev);
    return dev != 0 && major(dev) == MOUSE_MAJOR;
}

int fstat(int fd, struct stat *st)
{
    static fstat_fn real;
    if (real == NULL)
        real = (fstat_fn)next_symbol("fstat");
    int ret = real(fd, st);
    if (ret == 0 && S_ISCHR(st->st_mode)) {
        dev_t dev = emulated_rdev(fd, st->st_rdev);
        if (dev != 0)
            st->st_rdev = dev;
    }
    return ret;
}

int fstat64(int fd, struct stat64 *st)
{
    static fstat64_fn real;
    if (real == NULL)
        real = (fstat64_fn)next_symbol("fstat64");
    int ret = real(fd, st);
    if (ret == 0 && S_ISCHR(st->st_mode)) {
        dev_t dev = emulated_rdev(fd, st->st_rdev);
        if (dev != 0)
            st->st_rdev = dev;
    }
    return ret;
}

/* Binaries built against a glibc before 2.33 still call these. */
int __fxstat(int ver, int fd, struct stat *st)
{
    static fxstat_fn real;
    if (real == NULL)
        real = (fxstat_fn)next_symbol("__fxstat");
    int ret = real(ver, fd, st);
    if (ret == 0 && S_ISCHR(st->st_mode)) {
        dev_t dev = emulated_rdev(fd, st->st_rdev);
        if (dev != 0)
            st->st_rdev = dev;
    }
    return ret;
}

int __fxstat64(int ver, int fd, struct stat64 *st)
{
    static fxstat64_fn real;
    if (real == NULL)
        real = (fxstat64_fn)next_symbol("__fxstat64");
    int ret = real(ver, fd, st);
    if (ret == 0 && S_ISCHR(st->st_mode)) {
        dev_t dev = emulated_rdev(fd, st->st_rdev);
        if (dev != 0)
            st->st_rdev = dev;
    }
    return ret;
}

/* --- evdev ioctls of a three-button wheel mouse ------------------------------------------------ */

#define BITS_BYTES(count) ((((count) + 63) / 64) * 8)

static void set_bit(unsigned char *bits, unsigned bit)
{
    bits[bit / 8] |= (unsigned char)(1u << (bit % 8));
}

/* Copies a bitmap the way the kernel does: at most its own size, returning the bytes copied. */
static int copy_bits(void *arg, size_t len, const unsigned char *bits, size_t size)
{
    size_t n = len < size ? len : size;
    memset(arg, 0, len);
    memcpy(arg, bits, n);
    return (int)n;
}

static int copy_string(void *arg, size_t len, const char *text)
{
    size_t n = strlen(text) + 1;
    if (n > len)
        n = len;
    memcpy(arg, text, n);
    return (int)n;
}

static int fail(int err)
{
    errno = err;
    return -1;
}

static int mouse_ioctl(unsigned long request, void *arg)
{
    unsigned nr = _IOC_NR(request);
    size_t len = _IOC_SIZE(request);

    if (_IOC_DIR(request) == _IOC_READ && nr >= 0x20 && nr < 0x20 + EV_CNT) {
        unsigned type = nr - 0x20;
        unsigned char bits[BITS_BYTES(KEY_CNT)];
        memset(bits, 0, sizeof bits);
        switch (type) {
        case 0:
            set_bit(bits, EV_SYN);
            set_bit(bits, EV_KEY);
            set_bit(bits, EV_REL);
            return copy_bits(arg, len, bits, BITS_BYTES(EV_CNT));
        case EV_KEY:
            set_bit(bits, BTN_LEFT);
            set_bit(bits, BTN_RIGHT);
            set_bit(bits, BTN_MIDDLE);
            return copy_bits(arg, len, bits, BITS_BYTES(KEY_CNT));
        case EV_REL:
            set_bit(bits, REL_X);
            set_bit(bits, REL_Y);
            set_bit(bits, REL_WHEEL);
            return copy_bits(arg, len, bits, BITS_BYTES(REL_CNT));
        case EV_ABS:
            return copy_bits(arg, len, bits, BITS_BYTES(ABS_CNT));
        case EV_MSC:
            return copy_bits(arg, len, bits, BITS_BYTES(MSC_CNT));
        case EV_LED:
            return copy_bits(arg, len, bits, BITS_BYTES(LED_CNT));
        case EV_SND:
            return copy_bits(arg, len, bits, BITS_BYTES(SND_CNT));
        case EV_SW:
            return copy_bits(arg, len, bits, BITS_BYTES(SW_CNT));
        case EV_FF:
            return copy_bits(arg, len, bits, BITS_BYTES(FF_CNT));
        default:
            return copy_bits(arg, len, bits, 8);
        }
    }
    if (_IOC_DIR(request) == _IOC_READ && nr >= 0x40 && nr < 0x40 + ABS_CNT)
        return fail(EINVAL); /* no absolute axes */

    static const unsigned char none[BITS_BYTES(KEY_CNT)];
    switch (nr) {
    case 0x01: /* EVIOCGVERSION */
        *(int *)arg = EV_VERSION;
        return 0;
    case 0x02: { /* EVIOCGID */
        struct input_id id = {MOUSE_BUS, MOUSE_VENDOR, MOUSE_PRODUCT, MOUSE_VERSION};
        memcpy(arg, &id, sizeof id);
        return 0;
    }
    case 0x03: /* EVIOCGREP / EVIOCSREP: no EV_REP */
    case 0x04: /* EVIOCGKEYCODE */
        return fail(EINVAL);
    case 0x06:
        return copy_string(arg, len, MOUSE_NAME);
    case 0x07:
        return copy_string(arg, len, "lentora-test-world/input0");
    case 0x08: /* no unique id, as for most mice */
        return fail(ENOENT);
    case 0x09: /* EVIOCGPROP */
        return copy_bits(arg, len, none, BITS_BYTES(INPUT_PROP_CNT));
    case 0x0a: /* EVIOCGMTSLOTS */
        return fail(EINVAL);
    case 0x18: /* EVIOCGKEY: nothing held */
        return copy_bits(arg, len, none, BITS_BYTES(KEY_CNT));
    case 0x19:
        return copy_bits(arg, len, none, BITS_BYTES(LED_CNT));
    case 0x1a:
        return copy_bits(arg, len, none, BITS_BYTES(SND_CNT));
    case 0x1b:
        return copy_bits(arg, len, none, BITS_BYTES(SW_CNT));
    case 0x84: /* EVIOCGEFFECTS */
        *(int *)arg = 0;
        return 0;
    case 0x90: /* EVIOCGRAB */
    case 0x91: /* EVIOCREVOKE */
    case 0x92: /* EVIOCGMASK */
    case 0x93: /* EVIOCSMASK */
    case 0xa0: /* EVIOCSCLOCKID: the world writes CLOCK_MONOTONIC stamps */
        return 0;
    default:
        return fail(EINVAL);
    }
}

int ioctl(int fd, unsigned long request, ...)
{
    static ioctl_fn real;
    if (real == NULL)
        real = (ioctl_fn)next_symbol("ioctl");
    va_list ap;
    va_start(ap, request);
    void *arg = va_arg(ap, void *);
    va_end(ap);
    if (_IOC_TYPE(request) == 'E' && is_emulated_mouse(fd))
        return mouse_ioctl(request, arg);
    return real(fd, request, arg);
}
