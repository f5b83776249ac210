// Web Audio for the game (app/web/WebAudioDevice.cpp calls these): clips become audio buffers,
// voices buffer sources with a gain each. The context is made at once, so the music the start
// screen plays is queued; browsers hold it suspended until the first tap resumes it.
'use strict';
(function () {
    const Context = window.AudioContext || window.webkitAudioContext;
    const audio = {
        context: null,
        buffers: [],
        voices: new Map(),
        paused: false,
        tapped: false,
        open() {
            if (!this.context && Context) {
                try {
                    this.context = new Context({ latencyHint: 'interactive' });
                } catch (e) {
                    this.context = null;
                }
            }
            return this.context;
        },
        // The first tap: the browser lets sound start now.
        unlock() {
            this.tapped = true;
            if (this.context && !this.paused && this.context.state !== 'running') {
                this.context.resume().catch(() => {});
            }
        },
        // Interleaved 16-bit samples at heap[offset...]; the buffer's id (0: no sound here).
        buffer(heap, offset, frames, channels, rate) {
            const context = this.open();
            if (!context || frames <= 0 || channels <= 0) {
                return 0;
            }
            let buffer;
            try {
                buffer = context.createBuffer(channels, frames, rate);
            } catch (e) {
                return 0;
            }
            for (let c = 0; c < channels; c++) {
                const out = buffer.getChannelData(c);
                for (let i = 0, at = offset + c; i < frames; i++, at += channels) {
                    out[i] = heap[at] / 32768;
                }
            }
            this.buffers.push(buffer);
            return this.buffers.length;
        },
        play(voice, id, volume, pitch, loop) {
            const context = this.context;
            const buffer = this.buffers[id - 1];
            if (!context || !buffer) {
                return;
            }
            const source = context.createBufferSource();
            source.buffer = buffer;
            source.loop = loop;
            source.playbackRate.value = pitch;
            const gain = context.createGain();
            gain.gain.value = volume;
            source.connect(gain).connect(context.destination);
            source.onended = () => this.voices.delete(voice);
            this.voices.set(voice, { source, gain });
            source.start();
        },
        set(voice, what, value) {
            const v = this.voices.get(voice);
            if (!v) {
                return;
            }
            if (what === 0) {
                v.gain.gain.value = value;
            } else if (what === 1) {
                v.source.playbackRate.value = value;
            } else {
                v.source.loop = value !== 0;
            }
        },
        stop(voice) {
            const v = this.voices.get(voice);
            if (v) {
                this.voices.delete(voice);
                try {
                    v.source.stop();
                } catch (e) {
                }
            }
        },
        pause(paused) {
            this.paused = paused;
            if (!this.context) {
                return;
            }
            if (paused) {
                this.context.suspend().catch(() => {});
            } else if (this.tapped) {
                this.context.resume().catch(() => {});
            }
        },
    };
    window.dronerunAudio = audio;
})();
