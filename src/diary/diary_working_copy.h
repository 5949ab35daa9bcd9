#pragma once

#include <QString>
#include <functional>

class AppFolders;

// The diary's table at rest and at work. At rest it is a member of the archive "Entries.dat"
// in the data folder; while the diary is open it lives unpacked in the working folder. Every
// step keeps the entries whole in at least one of the two places, so the program may end at
// any moment: a working folder that is there is the newest copy and is used as it is; it is
// removed only after the archive holding its files has been written and read back.
class DiaryWorkingCopy {
public:
    // Where a crash test may stop the program.
    enum class Step {
        Extracted,      // unpacked beside the working folder, not yet in its place
        ArchiveOpened,  // packing: the archive is open
        MembersRemoved, // the archive no longer holds the table
        Compressing,    // a working file is being written into a new archive file
        MemberAdded,    // a working file is in the archive
        Verified,       // the archive was read back and holds the working files unchanged
        FolderRetired,  // the working folder moved aside for removal
        Finished,
    };
    using StepHook = std::function<void(Step)>;

    DiaryWorkingCopy(QString archivePath, QString workingFolder);
    // The user's: "Entries.dat" in the data folder and "QLDatas" in the state folder.
    static DiaryWorkingCopy forUser(const AppFolders& folders);

    QString archivePath() const { return m_archivePath; }
    QString workingFolder() const { return m_workingFolder; }
    bool isUnpacked() const;

    // Makes the working folder ready for the table: kept as it is when it is there already,
    // else unpacked from the archive (readable by the user only), or holding a new, empty
    // table when there is no archive yet. Raises AppError with the archive's or the
    // file system's message; nothing is left behind then.
    void unpack();

    // Puts the working files back into the archive (created when missing), checks the
    // result and removes the working folder. The table must be closed. Raises AppError;
    // the working folder stays whenever the archive does not hold its files for certain.
    void pack();

    void setStepHook(StepHook hook) { m_hook = std::move(hook); }

private:
    QString stagingFolder() const;
    QString retiredFolder() const;
    void step(Step reached) const;
    void fillStaging(const QString& staging);
    void writeArchive();
    void verifyArchive() const;

    QString m_archivePath;
    QString m_workingFolder;
    StepHook m_hook;
};
