/*
 * Hands the caller's state to the SDK as a memory stream and has it saved, under the class ID, to
 * a file stream; both are reference-counted, so they are released, not deleted.
 */
#include "Vst3PresetFile.h"

#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/vstpresetfile.h>

bool writeVst3Preset (const std::string& path, const std::uint32_t classId[4], const void* state, std::size_t size)
{
    using namespace Steinberg;

    auto* file = Vst::FileStream::open (path.c_str(), "wb");
    if (file == nullptr)
        return false;

    // The stream works on the caller's memory without copying it; saving only reads it, hence the
    // const_cast.
    auto* component = new MemoryStream (const_cast<void*> (state), static_cast<TSize> (size));
    const FUID classID (classId[0], classId[1], classId[2], classId[3]);
    const auto written = Vst::PresetFile::savePreset (file, classID, component);

    component->release();
    file->release();
    return written;
}
