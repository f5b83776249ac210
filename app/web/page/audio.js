// Web Audio for the game (app/web/WebAudioDevice.cpp calls these): clips become audio buffers,
// voices buffer sources with a gain each. Making the context can take a while (a second in
// headless Chromium), so the page makes it after the first frame; clips and voices the game
// starts before then wait for it. Browsers hold it suspended until the first tap resumes it.
'use strict';
(function () {
    const Context = window.AudioContext || window.webkitAudioContext;
    const audio = {
        context: null,
        buffers: [],
        voices: new Map(),
        // Buffers still being decoded, with the voices waiting for them; those voices by id.
        waiting: new Map(),
        pending: new Map(),
        paused: false,
        tapped: false,
        // Clips given before there was a context, made into buffers once it is there.
        deferred: [],
        open() {
            if (!this.context && Context) {
                try {
                    this.context = new Context({ latencyHint: 'interactive' });
                } catch (e) {
                    this.context = null;
                }
                const deferred = this.deferred;
                this.deferred = [];
                for (const make of deferred) {
                    make();
                }
                if (this.context && this.tapped && !this.paused) {
                    this.context.resume().catch(() => {});
                }
            }
            return this.context;
        },
        // A new buffer id whose buffer comes later; voices of it wait (see play).
        later() {
            this.buffers.push(null);
            const id = this.buffers.length;
            this.waiting.set(id, []);
            return id;
        },
        // The first tap: the browser lets sound start now.
        unlock() {
            this.tapped = true;
            this.open();
            if (this.context && !this.paused && this.context.state !== 'running') {
                this.context.resume().catch(() => {});
            }
        },
        // Interleaved 16-bit samples at heap[offset...]; the buffer's id (0: no sound here).
        buffer(heap, offset, frames, channels, rate) {
            if (frames <= 0 || channels <= 0) {
                return 0;
            }
            const context = this.context;
            if (!context) {
                if (!Context) {
                    return 0;
                }
                const id = this.later();
                const samples = heap.slice(offset, offset + frames * channels);
                this.deferred.push(() => this.context && this.fill(id, samples, 0, frames, channels, rate));
                return id;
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
        // A compressed file; the browser decodes it in the background, and voices started
        // meanwhile begin once it is ready. Where it cannot, the game decodes it (fill).
        encoded(bytes) {
            if (!Context) {
                return 0;
            }
            const id = this.later();
            const decode = () => this.context && this.context.decodeAudioData(bytes.buffer).then(
                (buffer) => this.ready(id, buffer), () => window.Module && window.Module._dronerun_audio_decode_here(id));
            if (this.context) {
                decode();
            } else {
                this.deferred.push(decode);
            }
            return id;
        },
        fill(id, heap, offset, frames, channels, rate) {
            const buffer = this.context.createBuffer(channels, frames, rate);
            for (let c = 0; c < channels; c++) {
                const out = buffer.getChannelData(c);
                for (let i = 0, at = offset + c; i < frames; i++, at += channels) {
                    out[i] = heap[at] / 32768;
                }
            }
            this.ready(id, buffer);
        },
        ready(id, buffer) {
            this.buffers[id - 1] = buffer;
            const starts = this.waiting.get(id) || [];
            this.waiting.delete(id);
            for (const start of starts) {
                if (!start.stopped) {
                    this.play(start.voice, id, start.volume, start.pitch, start.loop);
                }
            }
        },
        play(voice, id, volume, pitch, loop) {
            const context = this.context;
            const buffer = this.buffers[id - 1];
            if (!context || !buffer) {
                const starts = this.waiting.get(id);
                if (starts) {
                    const start = { voice, volume, pitch, loop, stopped: false };
                    starts.push(start);
                    this.pending.set(voice, start);
                }
                return;
            }
            this.pending.delete(voice);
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
            const start = this.pending.get(voice);
            if (start) {
                if (what === 0) {
                    start.volume = value;
                } else if (what === 1) {
                    start.pitch = value;
                } else {
                    start.loop = value !== 0;
                }
                return;
            }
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
            const start = this.pending.get(voice);
            if (start) {
                start.stopped = true;
                this.pending.delete(voice);
            }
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
