#pragma once

// The answers to the three questions. A batch keeps one of them in an int from one question to the next.

/// The start of a batch.
constexpr int kNoAnswerYet = 0;
/// Cancel, in all three; it stops the batch.
constexpr int kAnswerCancel = -1;

enum EOverwriteAnswer {
    AnswerOverwrite = 1,
    AnswerOverwriteAll = 2,
    AnswerSkip = 3,
    AnswerSkipAll = 4,
    AnswerCopyFile = 5,
};

enum ERemoveAnswer { AnswerRemove = 0, AnswerRemoveAll = 1 };
/// The start of a batch that removes a single entry, which is asked about without "Remove &All".
constexpr int kRemoveSingleEntry = 2;

enum EFolderAnswer { AnswerMerge = 1, AnswerCopyFolder = 7 };

/// Whether a batch keeps this answer to the overwrite question.
constexpr bool IsKeptOverwriteAnswer(int answer)
{
    return answer != AnswerOverwrite && answer != AnswerSkip;
}

/// Whether a batch keeps this answer to the remove question.
constexpr bool IsKeptRemoveAnswer(int answer)
{
    return answer == kAnswerCancel || answer == AnswerRemoveAll;
}

/// Whether a previous answer of the batch settles the overwrite question without asking.
constexpr bool SettlesOverwrite(int previousAnswer)
{
    return previousAnswer == kAnswerCancel || previousAnswer == AnswerOverwriteAll || previousAnswer == AnswerSkipAll;
}

/// Whether a previous answer of the batch settles the remove question without asking.
constexpr bool SettlesRemove(int previousAnswer)
{
    return previousAnswer == kAnswerCancel || previousAnswer == AnswerRemoveAll;
}
