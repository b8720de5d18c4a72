#include "OutputFiles.h"

#if ! JUCE_WINDOWS
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#endif

namespace
{
    // The path the system resolves a file's name to: for a file that does
    // not exist yet, its folder's resolved path and its name.
    juce::String resolvedPath (const juce::File& file)
    {
#if ! JUCE_WINDOWS
        char resolved[PATH_MAX];
        if (realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr)
            return juce::String::fromUTF8 (resolved);

        const auto parent = file.getParentDirectory();
        if (parent == file)
            return file.getFullPathName();
        return juce::File (resolvedPath (parent)).getChildFile (file.getFileName()).getFullPathName();
#else
        return file.getLinkedTarget().getFullPathName();
#endif
    }
} // namespace

bool OutputFiles::sameFile (const juce::File& a, const juce::File& b)
{
#if ! JUCE_WINDOWS
    struct stat statA, statB;
    if (stat (a.getFullPathName().toRawUTF8(), &statA) == 0 && stat (b.getFullPathName().toRawUTF8(), &statB) == 0)
        return statA.st_dev == statB.st_dev && statA.st_ino == statB.st_ino;
#endif
    return resolvedPath (a) == resolvedPath (b);
}

juce::String OutputFiles::checkPaths (const std::vector<Named>& outputs, const std::vector<Named>& inputs)
{
    if (auto error = checkClashes (outputs, inputs); error.isNotEmpty())
        return error;

    for (const auto& output : outputs)
    {
        const auto& file = output.file;
        const auto folder = file.getParentDirectory();
        if (! folder.isDirectory())
            return "cannot write " + file.getFullPathName() + ": its folder " + folder.getFullPathName() + " does not exist";
        if (! folder.hasWriteAccess())
            return "cannot write " + file.getFullPathName() + ": its folder " + folder.getFullPathName() + " is not writable";
        if (file.existsAsFile() && ! file.hasWriteAccess())
            return "cannot write " + file.getFullPathName() + ": the file is read-only";
    }
    return {};
}

juce::String OutputFiles::checkClashes (const std::vector<Named>& outputs, const std::vector<Named>& inputs)
{
    for (const auto& input : inputs)
        if (input.file.isDirectory())
            return input.what + " " + input.file.getFullPathName() + " is a folder, not a file";

    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const auto& output = outputs[i];
        const auto& file = output.file;

        if (file.isDirectory())
            return "cannot write " + output.what + " " + file.getFullPathName() + ": it is a folder";

        for (const auto& input : inputs)
            if (sameFile (file, input.file))
                return "cannot write " + output.what + " " + file.getFullPathName() + ": it is " + input.what + ", which this run reads";

        for (size_t j = 0; j < i; ++j)
            if (sameFile (file, outputs[j].file))
                return "cannot write " + output.what + " " + file.getFullPathName() + ": it is also " + outputs[j].what;
    }
    return {};
}

juce::String OutputFiles::writeFailure (const juce::File& file, const juce::File& shownAs, const juce::FileOutputStream* stream)
{
    auto reason = stream != nullptr ? stream->getStatus().getErrorMessage() : juce::String();
    if (reason.isEmpty())
    {
        const auto folder = file.getParentDirectory();
        reason = ! folder.isDirectory()                 ? juce::String ("its folder does not exist")
                 : folder.getBytesFreeOnVolume() < 4096 ? juce::String ("No space left on device")
                                                        : juce::String ("the system refused the write");
    }
    return "cannot write " + shownAs.getFullPathName() + ": " + reason;
}

juce::String OutputFiles::writeData (const juce::File& file, const void* data, size_t size, const juce::File& shownAs)
{
    if (file.exists() && ! file.deleteFile())
        return "cannot write " + shownAs.getFullPathName() + ": cannot replace the file there";

    juce::FileOutputStream stream (file);
    if (stream.failedToOpen())
        return writeFailure (file, shownAs, &stream);
    if (! stream.write (data, size) || (stream.flush(), stream.getStatus().failed()))
        return writeFailure (file, shownAs, &stream);
    return {};
}

juce::File OutputFiles::temporaryFor (const juce::File& target)
{
    files.push_back (std::make_unique<juce::TemporaryFile> (target));
    return files.back()->getFile();
}

juce::String OutputFiles::commit()
{
    for (auto& file : files)
        if (! file->overwriteTargetFileWithTemporary())
            return "cannot write " + file->getTargetFile().getFullPathName() + ": cannot move the finished file into place";
    files.clear();
    return {};
}
