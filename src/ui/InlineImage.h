#pragma once

#include "foundation/Image.h"
#include "foundation/PngCodec.h"

#include <functional>
#include <span>
#include <string>

// PNG pictures that arrive as base64 text, from scripts or from a server. The limits are checked
// in order, each before the next step's work, so that nothing costly runs on data that breaks an
// earlier one; the PNG reader sees only data that passed them all.
class InlineImage
{
public:
    // base64 characters, before decoding
    static constexpr size_t MaxTextLength = 350000;
    static constexpr size_t MinDataSize = 24;
    static constexpr size_t MaxDataSize = 262144;
    static constexpr uint32 MaxSide = 1024;

    // the two decoders, replaceable so that a test sees what reached them
    struct Decoders {
        std::function<std::string(const std::string&)> base64;
        std::function<int(std::span<const uint8>, ApngData&)> png;
    };
    static const Decoders& defaultDecoders();

    // The picture of base64 text (without any prefix); null, with why in refusal, when refused.
    static ImagePtr read(const std::string& text, std::string& refusal, const Decoders& decoders = defaultDecoders());
};
