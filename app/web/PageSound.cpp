#include "app/web/PageSound.h"

#include <emscripten.h>

#include <cstdint>

namespace sf {

namespace {

// The formatter reads these scripts as C++ and splits JavaScript's === and !== in two, so they
// compare with == and !=.
// Module.sawfieldAudio holds the context, the clips' buffers and what was played: per cue how
// many were handed to Web Audio (`played`) and how many sources started on a running context
// (`started`), for a test or a person at the console.
EM_JS(int, sawfield_audio_open, (), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var context;
    try {
        context = new Context();
    } catch (e) {
        console.warn("sawfield: no sound: " + e);
        return 0;
    }
    var out = context.createGain();
    out.gain.value = 0.75; // as the window's mix: several cues at once stay below clipping
    out.connect(context.destination);
    var audio =
        {context : context, out : out, clips : [], voices : [], played : {}, started : 0, muted : false};
    Module.sawfieldAudio = audio;
    // Browsers start audio only in answer to a gesture; every one tries until it runs.
    var resume = function() {
        if (context.state != "running") context.resume().catch(function(){});
    };
    [ "touchend", "mousedown", "keydown", "pointerup" ].forEach(
        function(type) { document.addEventListener(type, resume, true); });
    return 1;
});

EM_JS(int, sawfield_audio_clip, (const char* name, const std::int16_t* samples, int count, int rate), {
    var audio = Module.sawfieldAudio;
    var buffer = audio.context.createBuffer(1, count, rate);
    var data = buffer.getChannelData(0);
    var first = samples >> 1;
    for (var i = 0; i < count; ++i)
        data[i] = HEAP16[first + i] / 32768;
    audio.clips.push({name : UTF8ToString(name), buffer : buffer});
    return audio.clips.length - 1;
});

EM_JS(void, sawfield_audio_play, (int clip, int mostVoices), {
    var audio = Module.sawfieldAudio;
    var c = audio.clips[clip];
    audio.played[c.name] = (audio.played[c.name] || 0) + 1;
    if (audio.context.state != "running") return;                       // before the first gesture: not heard
    if (audio.voices.length >= mostVoices) audio.voices.shift().stop(); // the oldest gives way
    var source = audio.context.createBufferSource();
    source.buffer = c.buffer;
    source.connect(audio.out);
    source.onended = function() {
        var i = audio.voices.indexOf(source);
        if (i >= 0) audio.voices.splice(i, 1);
    };
    source.start();
    audio.voices.push(source);
    audio.started++;
});

EM_JS(void, sawfield_audio_mute, (int muted), {
    var audio = Module.sawfieldAudio;
    audio.muted = !!muted;
    if (!muted) return;
    audio.voices.forEach(function(v) { v.stop(); });
    audio.voices = [];
});

constexpr int kMostVoices = 16; // a burst of cues never piles up into a roar

} // namespace

PageSound::PageSound(Trace& trace) : trace_(trace) {
    audible_ = sawfield_audio_open() != 0;
    if (!audible_) return;
    for (const std::string& name : bank_.names()) {
        const std::vector<std::int16_t>& clip = *bank_.clip(name);
        clips_[name] = sawfield_audio_clip(name.c_str(), clip.data(), int(clip.size()), SoundBank::kRate);
    }
}

void PageSound::play(std::string_view name) {
    if (!trace_.take(name) || !audible_ || muted_) return;
    if (auto it = clips_.find(name); it != clips_.end()) sawfield_audio_play(it->second, kMostVoices);
}

void PageSound::setMuted(bool muted) {
    muted_ = muted;
    if (audible_) sawfield_audio_mute(muted);
}

} // namespace sf
