/*
 * Builds small encrypted PDFs and reopens them with QPDF to check passwords, permission bits and
 * the security handler revision. One parameterized test runs for each cipher with both passwords
 * set, and a separate test covers documents that have only an owner password. All of them take
 * their input from secretDocument, which puts the same marker word into the metadata and the page
 * content.
 */
#include <gtest/gtest.h>

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "TestTools.h"
#include "testsupport/PdfBuilder.h"

namespace ts = testsupport;

namespace {

// The revision is the /R value that the encryption dictionary must show for the cipher.
struct CipherCase {
    ts::Cipher cipher;
    int revision;
};

class PdfBuilderEncryption : public ::testing::TestWithParam<CipherCase> {};

std::string secretDocument(ts::Encryption encryption) {
    ts::PdfBuilder pdf;
    pdf.info("Title", "secret title");
    pdf.addPage({.contents = {"BT /F1 12 Tf (secret text) Tj ET"}});
    pdf.encrypt(std::move(encryption));
    return pdf.bytes();
}

} // namespace

TEST_P(PdfBuilderEncryption, PasswordsAndPermissions) {
    const auto [cipher, revision] = GetParam();
    std::string bytes = secretDocument({.userPassword = "user", .ownerPassword = "owner", .cipher = cipher, .allowPrint = false, .allowCopy = false});
    // The word is in both the title and the page text, so one search covers an unencrypted string
    // and an unencrypted stream.
    EXPECT_EQ(bytes.find("secret"), std::string::npos);
    EXPECT_THROW(openPdf(bytes), QPDFExc) << "a user password is needed";

    auto asUser = openPdf(bytes, "user");
    EXPECT_TRUE(asUser->isEncrypted());
    EXPECT_FALSE(asUser->ownerPasswordMatched());
    EXPECT_FALSE(asUser->allowExtractAll());
    EXPECT_FALSE(asUser->allowPrintLowRes());
    // Only printing and copying were forbidden, so another permission must still be granted.
    EXPECT_TRUE(asUser->allowModifyAnnotation());
    EXPECT_EQ(asUser->getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), "secret title");
    int R = 0, P = 0, V = 0;
    QPDF::encryption_method_e stream, string, file;
    // QPDF hands back /R, /P, /V and the methods through the arguments. Only R is compared here.
    ASSERT_TRUE(asUser->isEncrypted(R, P, V, stream, string, file));
    EXPECT_EQ(R, revision);

    auto asOwner = openPdf(bytes, "owner");
    // QPDF reports the /P bits as written whichever password matched; lifting them for the
    // owner is the reader's decision, made from ownerPasswordMatched().
    EXPECT_TRUE(asOwner->ownerPasswordMatched());
    EXPECT_FALSE(asOwner->allowExtractAll());
    EXPECT_EQ(QPDFPageDocumentHelper(*asOwner).getAllPages().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ciphers, PdfBuilderEncryption,
                         ::testing::Values(CipherCase{ts::Cipher::RC4_40, 2},
                                           CipherCase{ts::Cipher::RC4_128, 4},
                                           CipherCase{ts::Cipher::AES_128, 4},
                                           CipherCase{ts::Cipher::AES_256, 6}));

TEST(PdfBuilderEncryptionOwnerOnly, OpensWithoutPasswordButForbidsCopying) {
    std::string bytes = secretDocument({.ownerPassword = "owner", .allowCopy = false});
    // No user password was set, so the file opens without one, yet the restrictions still apply.
    auto doc = openPdf(bytes);
    EXPECT_TRUE(doc->isEncrypted());
    EXPECT_TRUE(doc->userPasswordMatched());
    EXPECT_FALSE(doc->allowExtractAll());
    EXPECT_TRUE(doc->allowPrintHighRes());

    // The counterpart without allowCopy shows that copying is allowed by default and that the flag
    // made the difference above.
    auto copyable = openPdf(secretDocument({.ownerPassword = "owner"}));
    EXPECT_TRUE(copyable->allowExtractAll());
}
