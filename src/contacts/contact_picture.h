#pragma once

#include "picture_decoder.h"

#include <QGroupBox>
#include <QImage>
#include <QPointer>
#include <QTimer>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class TFrmContactManager;
class TFrmViewPicture;

// The " Picture " group of the contact: the picture shown scaled (decoded off the
// user-interface thread), import, change, remove, export, stretch and the preview; and what
// a post or delete does to the picture copy in the data folder.
class ContactPicture : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int FrameWidth = 126;
    static constexpr int FrameHeight = 146;
    // A found copy is stored only once the user stays on its contact this long, so browsing
    // does not post every contact it passes.
    static constexpr int StoreFoundCopyAfterMs = 1000;

    ContactPicture(TFrmContactManager& window, QWidget* parent);
    ~ContactPicture() override;
    // After the tables are open.
    void attach();

    QAction* ImportAction = nullptr;
    QAction* RemoveAction = nullptr;
    QAction* ExportAction = nullptr;
    QCheckBox* StretchBox = nullptr;
    QLabel* PictureImage = nullptr;
    QPushButton* ImportButton = nullptr;

    // The picture shown (the placeholder, or the contact's), at its natural size.
    QImage shownImage() const { return m_shown; }
    QString shownPath() const { return m_shownPath; }
    bool isDecoding() const { return m_decoding > 0; }

    void display();
    void beforePost();
    void beforeDelete();
    void editEnded() { m_removedPath.clear(); }

    void importClick();
    void removeClick();
    void exportClick();
    void previewClick();
    void stretchClick(bool checked);
    void storeFoundCopy();

Q_SIGNALS:
    void pictureShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Purpose { Show, Import, Copy };
    void loadPicture(const QString& path, Purpose purpose);
    void decoded(const QString& path, Purpose purpose, const PictureDecoder::Result& result, const QImage& fitted);
    void paint();
    void setControls(bool hasPicture, bool hasContacts);
    QString dataDir() const;
    bool insideDataFolder(const QString& path) const;
    QString placeholderPath() const;

    TFrmContactManager& m_window;
    QImage m_shown;
    QImage m_fittedImage;
    QString m_shownPath;
    QString m_wanted; // the path whose picture should be shown once decoded
    QString m_removedPath;
    QString m_foundCopy; // a copy found under the contact's name, stored after a pause
    QTimer m_storeTimer;
    bool m_fitted = false;
    int m_decoding = 0;
    QPointer<TFrmViewPicture> m_preview;
    QObject* m_importDialog = nullptr;
    QObject* m_exportDialog = nullptr;
};
