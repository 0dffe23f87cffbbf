// tandrel-bench list DIR [--rows] [--sort N] [--desc]: reads and sorts one folder exactly as a
// panel does and prints the entry count, or every row as the panel shows it.
#include "benchcommand.h"
#include "platform/textdecoding.h"

#include "panels/folderreader.h"
#include "panels/rowformatter.h"

#include "platform/shellnamespace.h"
#include "platform/storedattributereader.h"
#include "platform/volumes.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const BenchCommand listCommand(
    "list", "DIR [--rows] [--sort N] [--desc]", [](const std::vector<std::string>& args) {
        QString folder;
        bool rows = false;
        PanelState panel;
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--rows") {
                rows = true;
            } else if (args[i] == "--sort" && i + 1 < args.size()) {
                panel.sortColumn = std::atoi(args[++i].c_str());
            } else if (args[i] == "--desc") {
                panel.ascending = true;
            } else {
                folder = platform::fileNameFromBytes(args[i].c_str());
            }
        }
        if (folder.isEmpty()) {
            std::fprintf(stderr, "usage: tandrel-bench list DIR [--rows] [--sort N] [--desc]\n");
            return 2;
        }
        platform::SystemVolumes volumes;
        platform::ShellNamespace shell(volumes);
        FolderReader reader(volumes, shell);
        const FolderReader::Outcome outcome = reader.readFolder(panel, folder);
        if (outcome.error != 0) {
            std::fprintf(stderr, "%s: %s\n", args[0].c_str(), std::strerror(outcome.error));
            return 1;
        }
        if (!rows) {
            std::printf("%zu\n", panel.entries.size());
            return 0;
        }
        platform::StoredAttributeReader attributes;
        for (size_t i = 0; i < panel.entries.size(); ++i) {
            FolderReader::resolveStoredAttributes(panel.entries[i], attributes);
            const RowText r = RowFormatter::format(panel, panel.entries[i], int(i));
            std::printf("%s\t%s\t%s\t%s\t%s\n", r.caption.toUtf8().constData(),
                        r.columns[0].toUtf8().constData(), r.columns[1].toUtf8().constData(),
                        r.columns[2].toUtf8().constData(), r.columns[3].toUtf8().constData());
        }
        return 0;
    });
