// A registered basic host with its settings file in a private temporary folder, so
// no test touches the user's real settings; and a model with something of everything.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QTemporaryDir>

#include "gleaner/CGleanerHost.h"
#include "gleaner/GleanerAccess.h"

namespace Tallowin::test {

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        host = std::make_unique<CGleanerBasicHost>(dir.filePath("settings/Corvane.ini"));
        SetGleanerHost(host.get());
    }
    void TearDown() override {
        SetGleanerHost(nullptr);
        host.reset();
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    std::unique_ptr<CGleanerBasicHost> host;
};

// An area of the given type with every stored field set away from its default.
CGleanerArea makeArea(int type, int seed);
// Pages with areas of every type (table grids included), and options and colours
// that differ from their defaults.
void fillRichTemplate(CGleanerTemplate& t);

} // namespace Tallowin::test
