/*
 * Turns the stored builder state into a finished PDF held in memory. The object, page and
 * structure writers run in that order on one shared BuildContext, and the hooks then change the
 * same QPDF document before it is serialised. The QPDFWriter is configured completely before
 * write() is called, and its buffer is copied into the returned string.
 */
#include "DocumentWriter.h"

#include <qpdf/QPDFWriter.hh>

#include <stdexcept>

#include "BuildContext.h"
#include "ObjectWriter.h"
#include "PageWriter.h"
#include "StructureWriter.h"

namespace testsupport {

namespace {

// Passes the permissions to the qpdf setter for the chosen cipher. The 40-bit form has room for
// four of them, so the remaining flags have no effect there.
void applyEncryption(QPDFWriter& writer, const Encryption& e) {
    const char* user = e.userPassword.c_str();
    const char* owner = e.ownerPassword.c_str();
    // Denied printing wins: with allowPrint false the result is none, whatever allowHighResPrint
    // says.
    qpdf_r3_print_e print = !e.allowPrint          ? qpdf_r3p_none
                            : !e.allowHighResPrint ? qpdf_r3p_low
                                                   : qpdf_r3p_full;
    switch (e.cipher) {
    case Cipher::RC4_40:
        writer.setR2EncryptionParametersInsecure(user, owner, e.allowPrint, e.allowModify,
                                                 e.allowCopy, e.allowAnnotate);
        break;
    case Cipher::RC4_128:
    case Cipher::AES_128:
        writer.setR4EncryptionParametersInsecure(
            user, owner, e.allowAccessibility, e.allowCopy, e.allowAssemble, e.allowAnnotate,
            e.allowFillForms, e.allowModify, print, e.encryptMetadata, e.cipher == Cipher::AES_128);
        break;
    case Cipher::AES_256:
        writer.setR6EncryptionParameters(user, owner, e.allowAccessibility, e.allowCopy,
                                         e.allowAssemble, e.allowAnnotate, e.allowFillForms,
                                         e.allowModify, print, e.encryptMetadata);
        break;
    }
}

} // namespace

std::string DocumentWriter::write() {
    BuildContext context(state_);
    ObjectWriter(context).writeAll();
    PageWriter(context).writeAll();
    StructureWriter(context).writeAll();
    for (const auto& hook : state_.hooks)
        hook(context.pdf());

    QPDFWriter writer(context.pdf());
    writer.setOutputMemory();
    writer.setSuppressOriginalObjectIDs(true);
    if (state_.compress) {
        writer.setCompressStreams(true);
    } else {
        writer.setCompressStreams(false);
        // At this level qpdf decodes nothing, so streams that already carry a filter keep it and
        // their bytes.
        writer.setDecodeLevel(qpdf_dl_none);
    }
    if (state_.objectStreams)
        writer.setObjectStreamMode(qpdf_o_generate);
    // Encryption and object streams need a minimum version of their own; otherwise the version
    // asked for is written even when it is older than what the content uses.
    if (state_.encryption || state_.objectStreams)
        writer.setMinimumPDFVersion(state_.version);
    else
        writer.forcePDFVersion(state_.version);
    // A deterministic ID is computed from the output, so equal input gives equal bytes. qpdf can't
    // combine it with encryption, hence the either-or.
    if (state_.encryption)
        applyEncryption(writer, *state_.encryption);
    else
        writer.setDeterministicID(true);
    writer.write();
    // The buffer exists only once write() has finished.
    auto buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

} // namespace testsupport
