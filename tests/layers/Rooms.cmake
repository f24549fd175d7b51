# The rooms of platform/, strokara/ and app/, and the rooms each one's files
# may include from (besides its own). A room is a folder; TREE takes its
# subfolders in too. "<folder>/*" in USES stands for every room below that
# folder. Every folder holding code must be a room, so a new folder joins
# this table with the rooms its target links; the arrows run one way.
#
# room(<folder> [TREE] [USES <room>...])

# Our layer over Qt and the system libraries.
room(platform/foundation)
room(platform/ui          USES platform/foundation)
room(platform/media       USES platform/foundation)
room(platform/net         USES platform/foundation)
room(platform/gpu TREE    USES platform/foundation)

# The drawing canvas knows nothing of the application.
room(strokara TREE        USES platform/foundation)

# The project model: sources <- document <- store <- undo; sources <- editor.
room(app/model/sources    USES platform/foundation)
room(app/model/document   USES app/model/sources platform/foundation)
room(app/model/store      USES app/model/document app/model/sources platform/foundation)
room(app/model/undo       USES app/model/store app/model/document app/model/sources platform/foundation)
room(app/model/editor     USES app/model/sources platform/foundation)

# Services below the views.
room(app/member           USES platform/foundation platform/net)
room(app/member/window    USES app/member app/cloud/views app/shell/widgets app/shell/links app/model/* platform/foundation platform/net)
room(app/notices          USES app/member platform/foundation platform/net)
room(app/cloud            USES app/member app/model/* platform/foundation platform/net)
room(app/sound            USES app/model/sources platform/foundation platform/media)
room(app/render           USES app/model/document app/model/sources platform/foundation platform/media)
room(app/render/gpu       USES app/render app/model/sources platform/foundation platform/media platform/gpu)
room(app/library/stickers USES app/shell/widgets app/model/* platform/foundation platform/net)
room(app/library/toolbox  USES app/library/* app/annotations/panel app/annotations/textitem app/shell/widgets
                               app/model/* platform/foundation)
room(app/library/media   USES app/shell/widgets app/model/* platform/foundation platform/media platform/ui)
room(app/library/music    USES app/sound app/shell/widgets app/model/* platform/foundation platform/media)
room(app/library/record   USES app/shell/widgets app/model/* platform/foundation)

# The shared controls of every window.
room(app/shell/widgets    USES app/model/editor platform/foundation platform/media)

# The annotation layer: text (no widgets) <- box, content, layer <- item
# <- textitem, panel.
room(app/annotations/text     USES app/model/sources platform/foundation)
room(app/annotations/box      USES app/annotations/text app/model/* platform/foundation)
room(app/annotations/content  USES app/model/* platform/foundation strokara)
room(app/annotations/layer    USES app/annotations/box app/model/* platform/foundation)
room(app/annotations/item     USES app/annotations/box app/annotations/content app/annotations/layer
                                   app/annotations/text app/sound app/shell/widgets app/model/*
                                   platform/foundation platform/ui strokara)
room(app/annotations/textitem USES app/annotations/item app/annotations/box app/annotations/text
                                   app/shell/widgets app/model/* platform/foundation)
room(app/annotations/panel    USES app/shell/widgets app/model/* platform/foundation platform/ui)

# The preview pane on the annotation layer, the sound and the GPU views.
room(app/preview          USES app/annotations/* app/sound app/render/gpu app/render app/shell/widgets
                               app/model/* platform/foundation platform/media platform/gpu platform/ui)

# The timeline: its pure functions <- the video tracks <- the container.
room(app/timeline/scale   USES app/model/* platform/foundation)
room(app/timeline/keyframes USES app/shell/widgets app/model/* platform/foundation)
room(app/timeline/parts   USES app/model/* platform/foundation)
# The tracks: markers <- clip views <- clip rows <- track rows <- the stack.
room(app/tracks/transition USES app/shell/widgets app/model/* platform/foundation)
room(app/tracks/clip      USES app/tracks/dialogs app/timeline/scale app/timeline/keyframes app/timeline/parts
                               app/preview app/shell/widgets app/model/* platform/foundation platform/ui)
room(app/tracks/row       USES app/tracks/clip app/tracks/transition app/tracks/dialogs app/timeline/scale
                               app/timeline/keyframes app/timeline/parts app/preview app/shell/widgets app/model/* platform/foundation)
room(app/tracks/stack     USES app/tracks/row app/tracks/clip app/timeline/scale app/timeline/keyframes
                               app/shell/widgets app/model/* platform/foundation)
room(app/tracks           USES app/tracks/stack app/tracks/row app/tracks/clip app/tracks/transition
                               app/timeline/scale app/timeline/keyframes app/timeline/parts app/shell/widgets app/model/* platform/foundation)
room(app/tracks/dialogs   USES app/shell/widgets app/model/* platform/foundation)
# The timeline container, over the tracks, their clip rules and dialogs, and
# the annotation items whose menu its layer bar offers.
room(app/timeline/view    USES app/timeline/scale app/timeline/keyframes app/timeline/parts app/tracks app/tracks/clip
                               app/tracks/dialogs app/annotations/item app/shell/widgets app/model/* platform/foundation
                               platform/ui)
room(app/timeline/inspector USES app/timeline/keyframes app/shell/widgets app/model/* platform/foundation platform/media)

# The views of the cloud projects, on the sync, the member service and the
# shared widgets; the workspace reaches them through the shell's links.
room(app/cloud/views      USES app/cloud app/member app/shell/widgets app/shell/links app/model/*
                               platform/foundation)

# The export's frame renderer (no widgets), on the frame composition.
room(app/export           USES app/render/gpu app/render app/annotations/text app/model/* platform/foundation
                               platform/media strokara)

# The export windows, and the shell's frame over everything below it; the
# rooms built on top of the shell are reached through its links.
room(app/export/windows   USES app/export app/export/share app/member app/shell/widgets app/model/* platform/foundation)
room(app/export/share     USES app/member app/shell/widgets platform/foundation platform/net)
room(app/shell/links)
room(app/shell/window)
room(app/shell/tour       USES app/shell/window app/shell/widgets)
room(app/shell/newproject USES app/shell/widgets app/model/* platform/foundation)
room(app/shell/workspace  USES app/shell/titlebar app/shell/tour app/shell/window app/shell/links app/shell/widgets
                               app/shell/newproject app/preview app/annotations/* app/timeline/* app/tracks/dialogs
                               app/library/* app/cloud app/model/* platform/foundation platform/media platform/ui)
room(app/shell/titlebar   USES app/shell/window app/shell/links app/shell/widgets app/export/windows
                               app/model/* platform/foundation)

# The main window over the workspace, the title bar and the services it
# starts.
room(app/shell/mainwindow USES app/shell/workspace app/shell/titlebar app/shell/links app/shell/widgets
                               app/library/* app/member app/cloud app/timeline/* app/model/* platform/foundation
                               platform/ui)

# The launch: the main window, the notice client and the member service.
room(app/shell/launch     USES app/shell/mainwindow app/shell/workspace app/notices app/member app/model/*
                               platform/foundation)

# The executable's main: everything it puts together.
room(app                  USES app/* platform/* strokara)
