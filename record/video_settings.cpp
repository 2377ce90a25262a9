/*
 * Fills unset settings: compressor 0 for a null codec, the codec's pixel format for an empty one.
 */
#include "record/video_settings.h"

namespace dovavev::record {

const Compressor& VideoSettings::Codec() const { return codec ? *codec : *FindCompressor(0); }

const char* VideoSettings::PixelFormat() const {
    return pixelFormat.empty() ? Codec().pixelFormat : pixelFormat.c_str();
}

}  // namespace dovavev::record
