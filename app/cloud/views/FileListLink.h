#pragma once
// The project list as the workspace reaches it: the program installs one
// at start (shell::ProjectListLink::install).

#include "app/shell/links/ProjectListLink.h"

class FileListLink : public shell::ProjectListLink {
public:
    QWidget *makeProjectList(QWidget *parent) override;
    void reloadProjectList(QWidget *list) override;
};
