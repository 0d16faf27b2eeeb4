-- Internet requests. A cInternetRequest holds in STUFF the record of one transfer (made by
-- CreateStuff or CreateXMLStuff); Download, Post and Upload run the transfer and block
-- until it has ended, so the STARTDOWNLOAD... methods run them on a worker machine and
-- answer at once. Idle, sent by the caller's own loop, answers false while the transfer
-- runs and, once it has ended, sends DONE(message, error, url) and answers true (again at
-- every later Idle until DeleteStuff). message is TESTDOWNLOADED, TESTPOSTED or
-- TESTUPLOADED; error is 0 or the transfer's error code. Failures of a transfer are never
-- raised: they reach the caller through DONE.

class cInternetRequest is ANY; has
    -- POINTER: the request record, NONE while there is none.
    STUFF;
    -- Ends the running transfer (error -128) and returns once it has ended.
    Abort() external "cInternetRequestAbort";
    -- A new record for url [, path [, body]] (a held record is released first).
    CreateStuff(...) external "cInternetRequestCreateStuff";
    -- A new record posting the XML file at xmlPath: url [, path [, xmlPath]]; -36 when the
    -- file cannot be read.
    CreateXMLStuff(...) external "cInternetRequestCreateXMLStuff";
    -- Releases the record (after the running transfer has ended); STUFF := NONE.
    DeleteStuff() external "cInternetRequestDeleteStuff";
    -- The transfers: the URL into the file at path; the body posted and the answer into
    -- the file at path; the file at path to the (ftp) URL.
    Download() external "cInternetRequestDownload";
    Idle() external "cInternetRequestIdle";
    Post() external "cInternetRequestPost";
    Upload() external "cInternetRequestUpload";

    -- What Idle reports when the transfer has ended; requests override it.
    DONE(message, error, url) do end;
    -- The kinds of transfer DONE names (as messages; sent to a request they do nothing).
    TESTDOWNLOADED() do end;
    TESTPOSTED() do end;
    TESTUPLOADED() do end;

    -- Each makes a record and runs its transfer on a worker machine; the answer is the
    -- run (a FUTURE), which callers need not wait for: Idle reports the end.
    STARTDOWNLOAD(url, path) do
        self.CreateStuff(url, path);
        result := RUNDOWNLOAD(self);
    end;
    STARTPOST(url, path, body) do
        self.CreateStuff(url, path, body);
        result := RUNPOST(self);
    end;
    STARTXMLPOST(url, path, xmlPath) do
        self.CreateXMLStuff(url, path, xmlPath);
        result := RUNPOST(self);
    end;
    STARTUPLOAD(url, path) do
        self.CreateStuff(url, path);
        result := RUNUPLOAD(self);
    end;
end;

-- The worker machines' programs: a copy of the request shares its record (STUFF) with the
-- caller's.
program RUNDOWNLOAD(request) do request.Download(); end;
program RUNPOST(request) do request.Post(); end;
program RUNUPLOAD(request) do request.Upload(); end;

class cInternetRequestQueue is ANY; has
    -- BOOLEAN: the dial-up connection was asked to connect or disconnect.
    Connect() external "cInternetRequestQueueConnect";
    Disconnect() external "cInternetRequestQueueDisconnect";
    IdleData() external "cInternetRequestQueueIdleData";
    -- Starts the network library (-2800, reported to the application, when it cannot).
    InitializeData() external "cInternetRequestQueueInitializeData";
    -- BOOLEAN: the network is reachable without making a connection first.
    IsOnline() external "cInternetRequestQueueIsOnline";
    -- BOOLEAN: one ping of host (a name or an address) was answered.
    Ping(host) external "cInternetRequestQueuePing";
    TerminateData() external "cInternetRequestQueueTerminateData";

    -- The runtime's start and end, forwarded by the plug-in object: the network library
    -- started, and up to four transfers of each kind running at once.
    INITIALIZERUNTIME(value) do
        self.InitializeData();
        RUNDOWNLOAD.SetPoolSize(4);
        RUNPOST.SetPoolSize(4);
        RUNUPLOAD.SetPoolSize(4);
    end;
    TERMINATERUNTIME(value) do self.TerminateData(); end;
end;

object gInternetRequestQueue is cInternetRequestQueue end;

class cInternetPlugin is ANY; has
    -- Forward the host's INITIALIZERUNTIME(value) and TERMINATERUNTIME(value) to
    -- gInternetRequestQueue.
    InitializeRuntime(value) external "oInternetPluginInitializeRuntime";
    TerminateRuntime(value) external "oInternetPluginTerminateRuntime";
end;

object oInternetPlugin is cInternetPlugin end;

-- What InitializeData sends the host's application object when the network library
-- cannot be started; the hosts' application classes answer it (the text is not read).
class cInternetErrorReports is ANY; has
    REPORTERROR(code, text) do end;
end;

-- Names the natives reach by their Q_ constants (a module has a constant only for a name
-- its source mentions): the host's URL tool and application object.
object oInternetNames is ANY has
    NAMES() do result := [oURLTool, GETURLUSER, gApplication]; end;
end;
