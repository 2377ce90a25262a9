// Preloaded into the program, makes every folder behave as some FUSE file systems do: no
// unnamed files (open with O_TMPFILE fails) and no rename that refuses to replace (renameat2
// with RENAME_NOREPLACE fails), so that tests reach the program's other way.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstdarg>

namespace {

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// O_TMPFILE holds O_DIRECTORY's bit: only both together ask for an unnamed file.
bool Unnamed(int flags) { return (flags & __O_TMPFILE) == __O_TMPFILE; }

int OpenWithout(const char* real, const char* path, int flags, va_list arguments) {
    const mode_t mode = (flags & O_CREAT) || Unnamed(flags) ? va_arg(arguments, int) : 0;
    if (Unnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return Next<int (*)(const char*, int, ...)>(real)(path, flags, mode);
}

int OpenAtWithout(const char* real, int folder, const char* path, int flags, va_list arguments) {
    const mode_t mode = (flags & O_CREAT) || Unnamed(flags) ? va_arg(arguments, int) : 0;
    if (Unnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return Next<int (*)(int, const char*, int, ...)>(real)(folder, path, flags, mode);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int result = OpenWithout("open", path, flags, arguments);
    va_end(arguments);
    return result;
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int result = OpenWithout("open64", path, flags, arguments);
    va_end(arguments);
    return result;
}

extern "C" int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int result = OpenAtWithout("openat", folder, path, flags, arguments);
    va_end(arguments);
    return result;
}

extern "C" int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int result = OpenAtWithout("openat64", folder, path, flags, arguments);
    va_end(arguments);
    return result;
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    if (flags & RENAME_NOREPLACE) {
        errno = EINVAL;
        return -1;
    }
    return Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromFolder, from,
                                                                                    toFolder, to, flags);
}
