#pragma once

#include <dlfcn.h>

/*  A console program that opens windows must set X up the way JUCE's GUI apps do, and JUCE does it
    only for a standalone app: Xlib's threads support, which must come before the first display
    connection, and an error handler that counts instead of Xlib's default one, which ends the
    process on the first error (JUCE's X11 code provokes harmless BadAtom errors on a bare Xvfb).
    The framework loads libX11 at run time, so this does too; without libX11 it does nothing. */
namespace ConsoleX11
{
inline int errorCount = 0;

inline int countError (void*, void*)
{
    ++errorCount;
    return 0;
}

/** Call first in main, or from a static initialiser, before anything opens a window. */
inline void prepare()
{
    auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

    if (library == nullptr)
        return;

    using InitThreads = int (*)();
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto initThreads = reinterpret_cast<InitThreads> (dlsym (library, "XInitThreads")))
        initThreads();
    if (auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler")))
        setErrorHandler (countError);
}
}
