// The LV2 wrapper's play head, in place of JUCE 7.0.5's (see
// cmake/Lv2Wrapper.cmake): that one took the position only from
// time:beat, which Ardour and jalv never send, and forgot it at every
// run(), while jalv sends a position only when the transport changes. This
// one reads every key a host may send into a PositionFollower, which works
// out the position from what it gets and keeps it between messages.
//
// Read into the wrapper's own namespace, after JUCE's LV2 helpers and with
// Transport/PositionFollower.h included at the top of the file: it includes
// nothing itself. Audio thread.
#pragma once

class PlayHead : public AudioPlayHead
{
public:
    PlayHead (LV2_URID_Map mapFeatureIn, double sampleRateIn)
        : parser (mapFeatureIn)
        , follower (sampleRateIn)
    {
    }

    // A time:Position in the block's events; anything else is passed by.
    void readNewInfo (const LV2_Atom_Event* event)
    {
        if (event->body.type != mLV2_ATOM__Object && event->body.type != mLV2_ATOM__Blank)
            return;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object->body.otype != mLV2_TIME__Position)
            return;

        const LV2_Atom* frame = nullptr;
        const LV2_Atom* speed = nullptr;
        const LV2_Atom* bar = nullptr;
        const LV2_Atom* barBeat = nullptr;
        const LV2_Atom* beat = nullptr;
        const LV2_Atom* beatUnit = nullptr;
        const LV2_Atom* beatsPerBar = nullptr;
        const LV2_Atom* beatsPerMinute = nullptr;
        LV2_Atom_Object_Query query[] { { mLV2_TIME__frame, &frame },
                                        { mLV2_TIME__speed, &speed },
                                        { mLV2_TIME__bar, &bar },
                                        { mLV2_TIME__barBeat, &barBeat },
                                        { mLV2_TIME__beat, &beat },
                                        { mLV2_TIME__beatUnit, &beatUnit },
                                        { mLV2_TIME__beatsPerBar, &beatsPerBar },
                                        { mLV2_TIME__beatsPerMinute, &beatsPerMinute },
                                        LV2_ATOM_OBJECT_QUERY_END };
        lv2_atom_object_query (object, query);

        // Numbers of any atom type a host picks (Int, Long, Float, Double).
        const auto number = [this] (const LV2_Atom* atom) -> std::optional<double>
        {
            if (const auto parsed = parser.parseNumericAtom<double> (atom))
                return *parsed;
            return std::nullopt;
        };
        const auto whole = [&] (const LV2_Atom* atom) -> std::optional<juce::int64>
        {
            if (const auto parsed = number (atom); parsed && std::isfinite (*parsed) && std::abs (*parsed) < 9.0e15)
                return (juce::int64) std::llround (*parsed);
            return std::nullopt;
        };

        PositionFollower::Message message;
        message.frame = whole (frame);
        message.speed = number (speed);
        message.bar = whole (bar);
        message.barBeat = number (barBeat);
        message.beat = number (beat);
        if (const auto unit = whole (beatUnit); unit && *unit > 0 && *unit <= 256)
            message.beatUnit = (int) *unit;
        message.beatsPerBar = number (beatsPerBar);
        message.bpm = number (beatsPerMinute);
        follower.receive (message, (int) event->time.frames);
    }

    // After the block: the transport moves on by its length.
    void advance (int numSamples) { follower.advance (numSamples); }

    Optional<PositionInfo> getPosition() const override { return follower.getPosition(); }

private:
    lv2_shared::NumericAtomParser parser;
    PositionFollower follower;

#define X(str) const LV2_URID m##str = parser.map (str);
    X (LV2_ATOM__Blank)
    X (LV2_ATOM__Object)
    X (LV2_TIME__Position)
    X (LV2_TIME__bar)
    X (LV2_TIME__barBeat)
    X (LV2_TIME__beat)
    X (LV2_TIME__beatUnit)
    X (LV2_TIME__beatsPerBar)
    X (LV2_TIME__beatsPerMinute)
    X (LV2_TIME__frame)
    X (LV2_TIME__speed)
#undef X

    JUCE_LEAK_DETECTOR (PlayHead)
};
