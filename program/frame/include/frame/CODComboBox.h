// The drop-down list of the option pages: a standard list that the system draws.
#pragma once

#include <QComboBox>

class CODComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};
