/*
 * Keeps the lossy UTF-8 decoding out of the header's templates, behind one function.
 */
#include "core/services/providers/sse_frame_reader.h"

#include "core/services/providers/provider_text.h"

namespace velnor::providers {

void SseFrameReader::appendDecoded(std::string& out, std::string_view bytes) {
    appendUtf8Lossy(out, bytes);
}

}  // namespace velnor::providers
