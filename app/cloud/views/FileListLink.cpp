/*
 * Hands out project lists as plain widgets and reloads them, ignoring null and widgets of another
 * class.
 */
#include "app/cloud/views/FileListLink.h"

#include "app/cloud/views/FileListView.h"

QWidget *FileListLink::makeProjectList(QWidget *parent)
{
    return new FileListView(parent);
}

void FileListLink::reloadProjectList(QWidget *list)
{
    if (auto *projects = qobject_cast<FileListView *>(list)) projects->reloadData();
}
