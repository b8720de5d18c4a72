#pragma once

// A plug-in format whose host may leave output ports unconnected tells the
// processor which ones are connected before each block. LV2 is such a
// format: JUCE's wrapper keeps every bus on, and a host connects an
// optional port or passes none; our LV2 build's wrapper calls this (see the
// top CMakeLists.txt). Audio thread.
class OutputConnections
{
public:
    virtual ~OutputConnections() = default;
    virtual void setOutputConnected (int channel, bool connected) noexcept = 0;
};
