// Qt's own texts (file dialogs, standard buttons, context menus) in the program's language.
#pragma once

#include "corvane_frame_export.h"

class QCoreApplication;
class QTranslator;

// Installs Qt's Japanese texts from Qt's translation folder into app; null (and nothing
// installed) when they are not there, in which case Qt's texts stay English. The translator
// belongs to app.
CORVANE_FRAME_EXPORT QTranslator* InstallQtTranslations(QCoreApplication& app);
