/*
 * Shows an image at its natural size in a sunken frame inside a tool dialog that is deleted when
 * closed. The dialog fixes its own size around the frame and centres itself on the primary screen.
 * An event filter closes it on a mouse release over the picture.
 */
#include "frm_view_picture.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

TFrmViewPicture::TFrmViewPicture(QWidget* parent)
    : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("TFrmViewPicture"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Preview"));
    m_bevel = new QFrame(this);
    m_bevel->setObjectName(QStringLiteral("Bevel"));
    m_bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_image = new QLabel(m_bevel);
    m_image->setObjectName(QStringLiteral("PreviewImage"));
    m_image->installEventFilter(this);
}

void TFrmViewPicture::showPicture(const QImage& image, const QString& caption) {
    setWindowTitle(caption);
    m_image->setPixmap(QPixmap::fromImage(image));
    m_image->resize(image.size());
    // The bevel is 13 pixels wider and 12 taller than the picture; the window's inside
    // leaves the same margin around the bevel (its title bar is the desktop's).
    const QSize bevel = image.size() + QSize(13, 12);
    m_bevel->setGeometry(QRect(QPoint(6, 6), bevel));
    // For a 100×80 image the bevel is 113×92 at (6,6), the image sits 6 pixels inside it, and the
    // window is fixed at 126×104.
    m_image->move((bevel.width() - image.width()) / 2, (bevel.height() - image.height()) / 2);
    setFixedSize(bevel + QSize(13, 12));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
}

bool TFrmViewPicture::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_image && event->type() == QEvent::MouseButtonRelease) {
        close();
        // The release is consumed, and close() destroys the dialog because of WA_DeleteOnClose.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
