// The facade's hidden side: the settings and the worker of the latest request.
#pragma once

#include <istream>
#include <memory>

#include "QXPDFFixdUpPDF.h"

namespace QXPDFFixUpNS {

class QXPDFFixUpImpl {
public:
    QXPDFFixUpImpl() = default;
    virtual ~QXPDFFixUpImpl();

    // Replaces the worker by one of the level; false (and no worker) for an unknown level.
    bool createWorker(int type);
    bool fixUpPDFA(int type, std::istream* source);

    CancelProc cancelProc = nullptr;
    void* cancelData = nullptr;
    QXCommonNS::QXUri rgbProfileUri;
    std::istream* cmykProfileStream = nullptr;
    QXCommonNS::QXUri cmykProfileUri;
    std::istream* rgbProfileStream = nullptr;
    std::unique_ptr<QXPDFFixdUpPDF> worker;

    void copySettings(bool withProfiles);
};

} // namespace QXPDFFixUpNS
