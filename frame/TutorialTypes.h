// Names of the tutorial hint objects, children of the TutorialManager's object (or, for
// "TapTap", of the overlay's "TutorialUI"). Each value is the constant's own name.
#pragma once

namespace sf {

struct TutorialTypes {
    TutorialTypes() = delete;
    static constexpr const char* TapAndHold = "TapAndHold";
    static constexpr const char* TapTap = "TapTap";
    static constexpr const char* Swerve = "Swerve";
    static constexpr const char* DragAndMove = "DragAndMove";
    static constexpr const char* SlideLeft = "SlideLeft";
    static constexpr const char* SlideRight = "SlideRight";
};

} // namespace sf
