// The Ogg Vorbis decoder behind AudioClip (stb_vorbis, compiled once here).
#include <stb_vorbis.h>
