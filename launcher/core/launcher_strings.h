/* The launcher's string table: identifiers and texts, exactly as the program shows them.
 *
 * Plain preprocessor definitions, because this header is read twice: by the resource
 * compiler for Launcher.rc (language 1033) and by the C++ code and its tests. Strings
 * 2001 to 2006 are the default texts of prompt slots 1 to 6 (slot n is 2000 + n). */
#ifndef OSTREL_LAUNCHER_STRINGS_H
#define OSTREL_LAUNCHER_STRINGS_H

#define IDS_FILE_ERROR 1001
#define IDS_PROGRAM_ERROR 1002
#define IDS_XML_ERROR 1003
#define IDS_QUICKTIME_INSTALL_FAILED 1004
#define IDS_PROMPT_BASE 2000

#define TEXT_FILE_ERROR "File Error\n"
#define TEXT_PROGRAM_ERROR "Program Error\n"
#define TEXT_XML_ERROR "XML Error\n"
#define TEXT_QUICKTIME_INSTALL_FAILED                                                                        \
    "The was a problem with the QuickTime installation or the installation was canceled.\n"
#define TEXT_INSTALL_QT "This application requires QuickTime.  Would you like to install QuickTime?"
#define TEXT_UPDATE_QT                                                                                       \
    "This application requires QuickTime to be updated.  Would you like to update QuickTime?"
#define TEXT_INSTALL_QT_WEB                                                                                  \
    "This application requires QuickTime.  Would you like to go to the QuickTime website to download "       \
    "QuickTime.  Please relaunch the application after installing QuickTime."
#define TEXT_UPDATE_QT_WEB                                                                                   \
    "This application requires QuickTime to be updated.  Would you like to go to the QuickTime website "     \
    "to update your version of QuickTime.  Please relaunch the application after updating QuickTime."
#define TEXT_QT_INSTALLER_NOT_FOUND "The QuickTime installer could not be found."
#define TEXT_APPLICATION_NOT_FOUND "The Application to launch could not be found."

#endif
