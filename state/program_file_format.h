// The program file (.fxp) that holds a state image: factory patterns, imported patches and the
// render host's state files. All header integers are big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/four_char_code.h"

namespace fxp {
constexpr int32_t kChunkMagic = FourCharCode("CcnK");
constexpr int32_t kOpaqueProgramMagic = FourCharCode("FPCh");
constexpr int32_t kParameterProgramMagic = FourCharCode("FxCk");
constexpr int32_t kOpaqueBankMagic = FourCharCode("FBCh");
constexpr int32_t kParameterBankMagic = FourCharCode("FxBk");
constexpr size_t kHeaderSize = 60;
constexpr size_t kProgramNameOffset = 28;
constexpr size_t kProgramNameSize = 28;
constexpr size_t kChunkSizeOffset = 56;
}  // namespace fxp
