// Start-up and release of the OCR engine. A build without an engine answers NotAvailable and
// the program runs without OCR; Failed ends start-up.
#pragma once

class COcrEngine {
public:
    enum class StartResult { Started, NotAvailable, Failed };

    virtual ~COcrEngine() = default;
    virtual StartResult Start() = 0;
    virtual void Release() = 0;
    virtual bool IsRunning() const = 0;
};

// The engine of a build that has none.
class CNoOcrEngine : public COcrEngine {
public:
    StartResult Start() override { return StartResult::NotAvailable; }
    void Release() override {}
    bool IsRunning() const override { return false; }
};
