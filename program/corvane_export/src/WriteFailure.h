// Why files could not be written into a folder, told after the fact: the writers of an export
// (pictures drawn on other threads among them) report only that a file failed, so the folder's
// file system is asked whether it is full, read-only or closed to this user.
#pragma once

#include <QString>

// The reason in the program's language ("ディスクの空き容量が足りません。" and so on); empty when
// the folder shows none.
QString WriteFailureReason(const QString& folder);
