// The PDF object layer in one include.
#pragma once

#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFColor.h"
#include "qxpdf/QXPDFContent.h"
#include "qxpdf/QXPDFFont.h"
#include "qxpdf/QXPDFGraphicState.h"
#include "qxpdf/QXPDFImage.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFObject.h"
#include "qxpdf/QXPDFOperator.h"
#include "qxpdf/QXPDFOperators.h"
#include "qxpdf/QXPDFPage.h"
#include "qxpdf/QXPDFParse.h"
#include "qxpdf/QXPDFText.h"
#include "qxpdf/QXPDFTypes.h"
