// A window that shows every control of Brasken with sample contents.
#pragma once

#include <memory>
#include <thread>

#include <QMainWindow>

#include "brasken/CRVThumbData.h"

class CRVThumbChannel;
class CRVThumbnailCtrl;
class CRVSortThumbnailCtrl;
class CRVRibbonBar;
class CRVStatusBar;

class DemoWindow : public QMainWindow {
    Q_OBJECT
public:
    DemoWindow();
    ~DemoWindow() override;
    // Shows a ribbon tab, with its controls' key tips when asked.
    void ShowTab(int tab, bool keyTips);

private:
    void buildRibbon();
    void buildStatusBar();
    QWidget* buildPages();
    QWidget* buildAreas();
    QWidget* buildSide();

    CRVRibbonBar* m_ribbon = nullptr;
    CRVStatusBar* m_status = nullptr;
    CRVThumbnailCtrl* m_pages = nullptr;
    CRVSortThumbnailCtrl* m_areas = nullptr;
    CRVThumbDataLst m_pageList;
    CRVThumbDataLst m_areaList;
    std::shared_ptr<CRVThumbChannel> m_channel;
    std::thread m_worker;
};
