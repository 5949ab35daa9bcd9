#pragma once

#include <QString>
#include <QStringList>

// One plain mail as the E-mail Client hands it to the sender.
struct MailMessage {
    QString fromMail;
    QString fromName;
    QString replyTo;
    // One or more addresses, separated by commas or semicolons.
    QString sendTo;
    QString subject;
    QString body;
    // Lines put below the body.
    QStringList signature;
    // Full paths, sent in this order under their file names.
    QStringList attachments;
};
