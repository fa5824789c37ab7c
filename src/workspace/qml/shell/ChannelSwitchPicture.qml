import QtQuick
import Velnor

// A channel switch cross-fades the whole frame: the frame as last drawn before the switch (its
// conversation, header and selected row) fades out over the new one as that comes in. Not under
// the software renderer: drawing the frame into a picture there leaves the frame's own layers
// (its buttons' and panels') drawn as they were, so that only the new conversation fades in (the
// scene's conversation does that). While nothing fades the picture is kept up with the frame,
// drawn under it (a picture that is not drawn is not taken), so it holds what was on screen when
// the switch comes. Taking it draws the whole frame once more, so it is taken again only a moment
// after the frame has changed (at most four times a second while it keeps changing), not on every
// frame. The frame it is taken in is told by counting frames, not by the wall clock: a renderer
// slower than a set time would otherwise take its own frame for a change and take it forever. It
// takes no input and is not in the accessibility tree.
//
//   ChannelSwitchPicture { frame: frameView; mainFrame: scene.mainFrame; allowed: ... }
ShaderEffectSource {
    id: channelSwitchPicture

    // The frame it pictures, and whose channel switches it fades.
    required property Item frame
    required property MainFrameViewModel mainFrame
    // Whether the frame cross-fades at all now.
    property bool allowed: true

    readonly property bool fading: channelSwitchFade.running
    // How much of the old frame shows over the new one.
    property real share: 0
    // Something was drawn since the picture was last taken.
    property bool stale: true
    // Asked for and not taken yet.
    property bool taking: false
    // Taken, and the frame it was taken in not shown yet: that frame changes nothing.
    property bool inItsFrame: false
    // The picture shows the frame as it is drawn now.
    readonly property bool current: !stale && !taking

    function take() {
        stale = false
        taking = true
        scheduleUpdate()
    }

    objectName: "channel-switch-picture"
    anchors.fill: frame
    sourceItem: allowed && GraphicsInfo.api !== GraphicsInfo.Software ? frame : null
    live: false
    hideSource: false
    z: fading ? 0 : -1
    opacity: fading ? share : 1
    visible: sourceItem !== null
    onSourceItemChanged: stale = true
    onScheduledUpdateCompleted: {
        taking = false
        inItsFrame = true
    }

    // A frame shown while the picture is being taken is in it, and so is the frame it is
    // taken in. Any other frame may have changed something.
    FrameSwaps {
        window: channelSwitchPicture.visible ? channelSwitchPicture.Window.window : null
        onSwapped: {
            if (channelSwitchPicture.taking)
                return
            if (channelSwitchPicture.inItsFrame)
                channelSwitchPicture.inItsFrame = false
            else
                channelSwitchPicture.stale = true
        }
    }
    // On the animation clock, as the fade is.
    SequentialAnimation {
        running: channelSwitchPicture.visible && channelSwitchPicture.stale
                 && !channelSwitchPicture.fading
        PauseAnimation { duration: 250 }
        ScriptAction { script: channelSwitchPicture.take() }
    }

    NumberAnimation {
        id: channelSwitchFade
        target: channelSwitchPicture
        property: "share"
        to: 0
        duration: Theme.stateCrossfadeMs
        easing.type: Easing.InOutQuad
    }
    Connections {
        target: channelSwitchPicture.mainFrame
        function onSelectedChannelIdChanged() {
            if (channelSwitchPicture.sourceItem === null)
                return
            // Another switch while one fades: the picture already held goes on fading
            // from where it stands.
            channelSwitchFade.from = channelSwitchFade.running
                                     ? channelSwitchPicture.share : 1
            channelSwitchPicture.share = channelSwitchFade.from
            channelSwitchFade.restart()
        }
    }
}
