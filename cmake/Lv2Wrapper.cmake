# Our LV2 builds use JUCE 7.0.5's LV2 wrapper with the mends below, made to
# a copy of it in the build folder. Each mend finds a piece of the wrapper's
# text and replaces it; if any piece is not found (another JUCE), the
# wrapper is built as it is, with a warning naming the piece.
#
#   - The audio buffer is sized to each block without keeping its content
#     (7.0.5 keeps it, which reallocates on the audio thread whenever a
#     block is longer than the one before) and cleared: nothing else
#     initialises its output channels, which the wrapper then checks for
#     NaNs.
#   - The processor learns which output ports the host connected (an
#     optional port may be left without a buffer), so that a drum set to
#     its own output plays in the mix when its bus's ports are not
#     connected.
#   - Each output port is named for what it carries ("Left", "Right" of the
#     main output, then "Kick Left" and so on), where 7.0.5 writes
#     "Audio Out 1" to "Audio Out 10"; the symbols stay as sessions know them.
#   - The play head is ours (Source/Transport/Lv2PlayHead.h): it works out
#     the position from whatever keys a host sends and keeps it between
#     messages, where 7.0.5's took only time:beat and forgot it each block.
#   - Every parameter's value goes to the host after the plug-in starts and
#     after every restore (a session, a preset): 7.0.5 sent a value only when
#     it changed, so hosts showed 0 for all of them.
#   - A plug-in of one program lists it as no preset (its kits are its
#     presets, and a second "Default" did nothing); the maintainer has no
#     e-mail address to write as an empty foaf:mbox.
# One mend of the wrapper's text (the caller's text), or its name added to
# the caller's missing.
function (tamborix_lv2_mend what find replace)
    string (FIND "${text}" "${find}" at)
    if (at EQUAL -1)
        list (APPEND missing "${what}")
        set (missing "${missing}" PARENT_SCOPE)
    else()
        string (REPLACE "${find}" "${replace}" text "${text}")
        set (text "${text}" PARENT_SCOPE)
    endif()
endfunction()

function (tamborix_patch_lv2_wrapper)
    if (NOT TARGET Tamborix_LV2 OR NOT TARGET juce_audio_plugin_client_LV2)
        return()
    endif()

    get_target_property (client_sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
    list (FILTER client_sources INCLUDE REGEX "juce_audio_plugin_client_LV2\\.cpp$")
    list (GET client_sources 0 client)
    get_filename_component (client_dir "${client}" DIRECTORY)
    file (READ "${client_dir}/LV2/juce_LV2_Client.cpp" text)
    string (REPLACE "\r\n" "\n" text "${text}")

    set (missing)

    tamborix_lv2_mend ("the buffer's size" [==[
        playHead.invalidate();
        audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), true, false, true);
]==] [==[
        audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), false, false, true);
        audio.clear();
]==])

    tamborix_lv2_mend ("the connected ports" [==[
            const ScopedLock lock { processor->getCallbackLock() };
]==] [==[
            const ScopedLock lock { processor->getCallbackLock() };

            if (auto* connections = dynamic_cast<OutputConnections*> (processor.get()))
                for (auto i = 0, end = processor->getTotalNumOutputChannels(); i < end; ++i)
                    connections->setOutputConnected (i, ports.getBufferForAudioOutput (i) != nullptr);
]==])

    tamborix_lv2_mend ("the ports' names" [==[
                              "\t\tlv2:name \"" << portName << (channelCounter + 1) << "\" ;\n"
]==] [==[
                              "\t\tlv2:name \"" << (isInput ? portName + String (channelCounter + 1)
                                                            : (busIndex == 0 ? String() : bus->getName() + " ")
                                                                  + AudioChannelSet::getChannelTypeName (bus->getCurrentLayout().getTypeOfChannel (channelIndex))) << "\" ;\n"
]==])

    tamborix_lv2_mend ("the includes" [==[
#include <fstream>
]==] [==[
#include <fstream>

#include "Transport/PositionFollower.h"
]==])

    # The play head: JUCE's class, from its first line to its last, gives
    # way to ours; the transport moves on after each block.
    set (play_head_begin "class PlayHead : public AudioPlayHead\n{")
    set (play_head_end "    JUCE_LEAK_DETECTOR (PlayHead)\n};\n")
    string (FIND "${text}" "${play_head_begin}" begin_at)
    string (FIND "${text}" "${play_head_end}" end_at)
    if (begin_at EQUAL -1 OR end_at LESS begin_at)
        list (APPEND missing "the play head")
    else()
        string (LENGTH "${play_head_end}" end_length)
        math (EXPR after "${end_at} + ${end_length}")
        string (SUBSTRING "${text}" 0 ${begin_at} before_text)
        string (SUBSTRING "${text}" ${after} -1 after_text)
        set (text "${before_text}#include \"Transport/Lv2PlayHead.h\"\n${after_text}")
    endif()
    tamborix_lv2_mend ("the transport's advance" [==[
        for (auto i = 0, end = processor->getTotalNumOutputChannels(); i < end; ++i)
        {
            const auto src = audio.getReadPointer (i);
]==] [==[
        playHead.advance (static_cast<int> (numSteps));

        for (auto i = 0, end = processor->getTotalNumOutputChannels(); i < end; ++i)
        {
            const auto src = audio.getReadPointer (i);
]==])

    tamborix_lv2_mend ("the values sent to the host" [==[
    template <typename Callback>
    void forEachChangedParameter (Callback&& callback)
]==] [==[
    // Every parameter's value goes to the host with the next block.
    void sendAllValues()
    {
        for (auto* param : legacyParameters)
            stateCache.setValueAndBits ((size_t) param->getParameterIndex(), param->getValue(), newClientValue);
    }

    template <typename Callback>
    void forEachChangedParameter (Callback&& callback)
]==])
    tamborix_lv2_mend ("the values at the start" [==[
        prepare (sampleRate, (int) maxBlockSize);
    }
]==] [==[
        prepare (sampleRate, (int) maxBlockSize);
        parameters.sendAllValues();
    }
]==])
    tamborix_lv2_mend ("the values after a program" [==[
            processor->setCurrentProgram (programIndex);
]==] [==[
            processor->setCurrentProgram (programIndex);
            parameters.sendAllValues();
]==])
    tamborix_lv2_mend ("the values after a restore" [==[
        processor->setStateInformation (block.getData(), (int) block.getSize());
]==] [==[
        processor->setStateInformation (block.getData(), (int) block.getSize());
        parameters.sendAllValues();
]==])

    tamborix_lv2_mend ("the program presets" [==[
        for (auto i = 0, end = proc.getNumPrograms(); i < end; ++i)
]==] [==[
        for (auto i = 0, end = proc.getNumPrograms() > 1 ? proc.getNumPrograms() : 0; i < end; ++i)
]==])
    tamborix_lv2_mend ("the maintainer's e-mail" [==[
              "\t\tfoaf:mbox <" JucePlugin_ManufacturerEmail "> ;\n"
]==] "")

    if (missing)
        list (JOIN missing ", " missing_text)
        message (WARNING "JUCE's LV2 wrapper differs from 7.0.5's (${missing_text} not found); built as it is")
        return()
    endif()

    string (PREPEND text "#include \"Util/OutputConnections.h\"\n")
    file (WRITE "${CMAKE_BINARY_DIR}/juce-lv2-client/patched.cpp" "${text}")
    configure_file ("${CMAKE_BINARY_DIR}/juce-lv2-client/patched.cpp" "${CMAKE_BINARY_DIR}/juce-lv2-client/juce_audio_plugin_client_LV2.cpp" COPYONLY)
    get_target_property (all_sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
    list (TRANSFORM all_sources REPLACE "^.*juce_audio_plugin_client_LV2\\.cpp$"
                                        "${CMAKE_BINARY_DIR}/juce-lv2-client/juce_audio_plugin_client_LV2.cpp")
    set_target_properties (juce_audio_plugin_client_LV2 PROPERTIES INTERFACE_SOURCES "${all_sources}")
    # The wrapper's copy follows edits of JUCE's and of ours.
    set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${client_dir}/LV2/juce_LV2_Client.cpp"
                                                                    "${CMAKE_CURRENT_SOURCE_DIR}/cmake/Lv2Wrapper.cmake")
endfunction()
