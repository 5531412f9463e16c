// The drop-down list of the option pages: a standard list that the system draws.
#pragma once

#include "corvane_frame_export.h"

#include <QComboBox>

class CORVANE_FRAME_EXPORT CODComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};
