// The outcome of an operation of the OCR plug-in: a code and its message. Most failures are also
// thrown as a copy of this object; what() gives the message in UTF-8, category() the kind of
// failure the code stands for.
#pragma once

#include "vistrel_export.h"

#include <cstdint>
#include <string>

#include <unicode/unistr.h>

#include "qxcommon/QXError.h"

namespace QXOCRIRISNS {

enum OIRErrorCode : int32_t {
    OIR_NOERROR = 0,
    OIR_PASSWORD_REQUIRED = 2,
    OIR_PASSWORD_INCORRECT = 3,
    OIR_PAGE_NOT_FOUND = 4,
    OIR_CONTENT_PARSE_FAILED = 5,
    OIR_PDF_FATAL = 6,
    OIR_PDF_NULL = 7,
    OIR_PAGE_CONTENT_NULL = 8,
    OIR_EDIT_CONTENT_NULL = 9,
    OIR_CANT_CREATE_FSTREAM = 10,
    OIR_CANT_CREATE_OFSTREAM = 11,
    OIR_CANT_MAKE_TEMPFILE = 12,
    OIR_CANT_CREATE_RASTER = 13,
    OIR_OUTPUT_OPTION_NULL = 14,
    OIR_CANT_REMOVE_FILE = 15,
    OIR_ENGINE_ERROR = 16,
    OIR_COMMON_FATAL = 17,
    OIR_CANT_OPEN_TEMPLATE = 18,
    OIR_OWNER_PASSWORD_NEEDED = 19,
    OIR_IMAGE_CREATE_FAILED = 21,
    OIR_UNEXPECTED_EXCEPTION = 1025,
    OIR_CANT_LOAD_TEMPLATE = 1026,
    OIR_CANCELLED = 2049,
    OIR_NOT_PROCESSED = 2050,
    OIR_OPEN_UNEXPECTED = 2080,
};

class VISTREL_EXPORT QXOIRError : public QXCommonNS::QXError {
public:
    QXOIRError();
    explicit QXOIRError(OIRErrorCode code);
    QXOIRError(OIRErrorCode code, int64_t extra, const icu::UnicodeString& text1, const icu::UnicodeString& text2,
               const icu::UnicodeString& text3, const icu::UnicodeString& text4);
    QXOIRError(const QXOIRError&) = default;
    QXOIRError& operator=(const QXOIRError&) = default;
    ~QXOIRError() override;

    // Stores the code and builds its message; text1 fills "{0}" of codes 4 and 5.
    void setErrorCode(OIRErrorCode code, const icu::UnicodeString& text1 = icu::UnicodeString(),
                      const icu::UnicodeString& text2 = icu::UnicodeString(),
                      const icu::UnicodeString& text3 = icu::UnicodeString(),
                      const icu::UnicodeString& text4 = icu::UnicodeString());
    OIRErrorCode getErrorCode() const { return static_cast<OIRErrorCode>(errorCode()); }
    const icu::UnicodeString& getErrorMessage() const { return m_message; }
    int64_t getExtraValue() const { return m_extra; }

    bool isFatal() const { return errorCode() >= 1 && errorCode() <= 1023; }
    bool isWarning() const { return errorCode() >= 1024 && errorCode() <= 2047; }
    bool isInfo() const { return errorCode() >= 2048; }

    void clear();
    // Throws a copy of this object.
    [[noreturn]] void throwError() const;

private:
    icu::UnicodeString m_message;
    int64_t m_extra = 0;
};

} // namespace QXOCRIRISNS
