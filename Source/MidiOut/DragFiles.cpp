/*
 * Chooses a folder for dragged MIDI files, keeps it tidy and hands out unused file names in it.
 * newFile drives the rest: it asks folder for the place, makes it, checks a shared /tmp location,
 * clears old files and only then picks a name. It creates no file itself; the caller gets a path
 * to write to.
 */
#include "MidiOut/DragFiles.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace DragFiles
{
    bool isSafeForUri (const juce::String& path)
    {
        return path.isNotEmpty() && path.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._~-");
    }

    juce::File folder()
    {
        const auto cacheHome = juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {});
        // An unset or relative XDG_CACHE_HOME falls back to .cache in the home folder.
        const auto cache = juce::File::isAbsolutePath (cacheHome) ? juce::File (cacheHome)
                                                                  : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
        const auto own = cache.getChildFile ("tamborix").getChildFile ("midi-drags");
        // The whole path is tested, so a space in the home folder's name is enough to send the
        // files to /tmp.
        if (isSafeForUri (own.getFullPathName()))
            return own;
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
        return juce::File ("/tmp").getChildFile ("tamborix-midi-drags-" + juce::String ((int) getuid()));
#else
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tamborix-midi-drags");
#endif
    }

    void cleanUp (const juce::File& dragFolder, juce::Time now, juce::RelativeTime maxAge)
    {
        // Only this folder's own level and this name pattern are searched, so other files stay. A
        // file exactly maxAge old is kept.
        for (const auto& file : dragFolder.findChildFiles (juce::File::findFiles, false, "tamborix-pattern-*.mid"))
            if (now - file.getLastModificationTime() > maxAge)
                file.deleteFile();
    }

    juce::File newFile (int pattern, int bars)
    {
        const auto dragFolder = folder();
        if (! dragFolder.createDirectory() || ! dragFolder.isDirectory())
            return {};
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
        // A folder in /tmp must be the user's own (not a link, nor another
        // user's made beforehand), and stays the user's alone.
        if (dragFolder.getParentDirectory() == juce::File ("/tmp"))
        {
            struct stat status
            {
            };
            const auto path = dragFolder.getFullPathName().toRawUTF8();
            // lstat looks at a link itself rather than its target, so a link fails the S_ISDIR
            // test. The tests run left to right, and chmod is reached only for a real folder of
            // this user's.
            if (lstat (path, &status) != 0 || ! S_ISDIR (status.st_mode) || status.st_uid != getuid() || chmod (path, 0700) != 0)
                return {};
        }
#endif
        const auto now = juce::Time::getCurrentTime();
        // Deletes only after the checks above have passed.
        cleanUp (dragFolder, now);
        const auto stem = "tamborix-pattern-" + juce::String (pattern + 1) + "-" + juce::String (bars) + (bars == 1 ? "-bar-" : "-bars-") + now.formatted ("%Y%m%d-%H%M%S");
        // The first name has no number; if it exists, -2 is tried, then -3, until one is free.
        for (int n = 1;; ++n)
        {
            const auto file = dragFolder.getChildFile (stem + (n > 1 ? "-" + juce::String (n) : juce::String()) + ".mid");
            if (! file.exists())
                return file;
        }
    }
} // namespace DragFiles
