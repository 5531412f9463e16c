// The one exception type of the document services: what failed, a code (0: none) and the
// reason, in what() as well. The services' facades turn it into false or a message.
#pragma once

#include "corvane_docsvc_export.h"

#include <stdexcept>

class CORVANE_DOCSVC_EXPORT CDocsvcError : public std::runtime_error {
public:
    enum Category {
        PageCopy,  // a one-page copy could not be made or opened
        PageImage, // a page image could not be drawn
        NoEngine,  // no OCR engine was given
    };

    CDocsvcError(Category category, const char* reason, int code = 0)
        : std::runtime_error(reason), m_category(category), m_code(code) {}

    Category category() const { return m_category; }
    int code() const { return m_code; }

private:
    Category m_category;
    int m_code;
};
