// The three flag words that graphics and text states keep beside their values: the fields that
// are set, the fields whose operators must still be written, and the write flags saved at the
// last write (folded back by the next change).
#pragma once

namespace QXPDFEditNS {

struct QXPDFEditStateFlags {
    unsigned setFlags = 0;
    unsigned writeFlags = 0;
    unsigned savedWriteFlags = 0;

    // When the saved write flags are not 0 they replace the write flags and become 0.
    void fold() {
        if (savedWriteFlags != 0) {
            writeFlags = savedWriteFlags;
            savedWriteFlags = 0;
        }
    }
    // fold, then the bit into the set and the write flags.
    void touch(unsigned bit) {
        fold();
        setFlags |= bit;
        writeFlags |= bit;
    }
};

} // namespace QXPDFEditNS
