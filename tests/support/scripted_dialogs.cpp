/*
 * Every dialog call goes through take(), which records the request in m_asked and then pops the
 * front of the answer queue. Answers are therefore used strictly in the order they were queued. A
 * wrong kind or an empty queue fails the test instead of showing anything, and the destructor
 * fails it again for any answers left over.
 */
#include "scripted_dialogs.h"

#include <QTest>

ScriptedDialogs::~ScriptedDialogs()
{
    if (!m_answers.isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("%1 queued dialog answer(s) were never used").arg(m_answers.size())),
                     __FILE__, __LINE__);
}

QVariant ScriptedDialogs::take(Kind kind, const QString& title, const QString& text)
{
    m_asked.append({kind, title, text});
    // Only the front answer is checked; on a kind mismatch it stays queued, so the destructor
    // reports it as well.
    if (m_answers.isEmpty() || m_answers.first().kind != kind) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected dialog \"%1\": %2").arg(title, text)), __FILE__,
                     __LINE__);
        return {};
    }
    return m_answers.takeFirst().value;
}

bool ScriptedDialogs::askYesNo(QWidget*, const QString& title, const QString& text)
{
    return take(Kind::YesNo, title, text).toBool();
}

void ScriptedDialogs::inform(QWidget*, const QString& title, const QString& text)
{
    take(Kind::Inform, title, text);
}

void ScriptedDialogs::warn(QWidget*, const QString& title, const QString& text)
{
    take(Kind::Warn, title, text);
}

Dialogs::AbortRetry ScriptedDialogs::askAbortRetry(QWidget*, const QString& title, const QString& text)
{
    return AbortRetry(take(Kind::AbortRetry, title, text).toInt());
}

QString ScriptedDialogs::openFileName(QWidget*, const QString& title, const QString&, const QString&)
{
    return take(Kind::OpenFile, title, {}).toString();
}

QString ScriptedDialogs::saveFileName(QWidget*, const QString& title, const QString&, const QString&)
{
    return take(Kind::SaveFile, title, {}).toString();
}
