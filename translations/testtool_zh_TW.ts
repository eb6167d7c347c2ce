<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>AppServerSettings</name>
    <message>
        <source>[appserver] AllowUnencryptedTcp is &quot;%1&quot;; set it to true or false</source>
        <translation>[appserver] AllowUnencryptedTcp 的值為「%1」；請設為 true 或 false</translation>
    </message>
    <message>
        <source>[appserver] BusAddress is a TCP address, which carries every statement unencrypted; reach the server&apos;s bus over SSH (testtool-start --appserver-host HOST), or set AllowUnencryptedTcp=true in [appserver] to use it anyway</source>
        <translation>[appserver] BusAddress 是 TCP 位址，每個陳述式都會以未加密的方式傳送；請改經由 SSH 連到伺服器的匯流排（testtool-start --appserver-host HOST），或在 [appserver] 中設定 AllowUnencryptedTcp=true 以照樣使用</translation>
    </message>
</context>
<context>
    <name>ChannelSettings</name>
    <message>
        <source>[direct] ConnectionString in %1</source>
        <translation>%1 中的 [direct] ConnectionString</translation>
    </message>
</context>
<context>
    <name>CheckHelp</name>
    <message>
        <source>The window&apos;s settings, read by the window&apos;s reader: [direct] ConnectionString and LoginTimeout, [appserver] BusAddress ($XDG_CONFIG_HOME/testtool/testtool.conf, then /etc/xdg/testtool/testtool.conf). A file the window refuses is refused here too.</source>
        <translation>視窗的設定，由視窗的讀取程式讀取：[direct] ConnectionString 與 LoginTimeout、[appserver] BusAddress（$XDG_CONFIG_HOME/testtool/testtool.conf，其次是 /etc/xdg/testtool/testtool.conf）。視窗拒絕的檔案，這裡也一樣拒絕。</translation>
    </message>
    <message>
        <source>The reference server&apos;s database, read by the server that the bus starts.</source>
        <translation>參考伺服器的資料庫，由匯流排啟動的伺服器讀取。</translation>
    </message>
    <message>
        <source>The session bus that starts and reaches the application server, where testtool.conf names no BusAddress.</source>
        <translation>在 testtool.conf 未指定 BusAddress 時，用來啟動並連到應用程式伺服器的工作階段匯流排。</translation>
    </message>
    <message>
        <source>Where the settings are.</source>
        <translation>設定檔所在的位置。</translation>
    </message>
    <message>
        <source>OK: every channel stored the row exactly as sent.</source>
        <translation>OK：每個通道存入的資料列都與送出的完全相同。</translation>
    </message>
    <message>
        <source>WARNING: a row was stored, but differently from what was sent, or with a warning of the database&apos;s, or the server&apos;s row could not be read back (the two channels reach different databases, or the direct channel is not configured).</source>
        <translation>WARNING：資料列已存入，但與送出的內容不同，或資料庫發出了警告，或伺服器那筆資料列無法讀回（兩個通道連到不同的資料庫，或直接通道未設定）。</translation>
    </message>
    <message>
        <source>CRITICAL: a channel failed, or gave no answer within the timeout.</source>
        <translation>CRITICAL：某個通道失敗，或在逾時之前沒有回應。</translation>
    </message>
    <message>
        <source>Both channels, each as configured.</source>
        <translation>兩個通道，各依其設定。</translation>
    </message>
    <message>
        <source>The answer for a program.</source>
        <translation>給程式讀取的回覆。</translation>
    </message>
    <message>
        <source>A crontab line: every five minutes, the answer in the system log when a path is not exact. The server channel needs DBUS_SESSION_BUS_ADDRESS there, which cron does not set.</source>
        <translation>一行 crontab：每五分鐘檢查一次，路徑存入的內容不正確時，把回覆寫入系統日誌。伺服器通道在那裡需要 DBUS_SESSION_BUS_ADDRESS，而 cron 不會設定它。</translation>
    </message>
    <message>
        <source>Try the direct channel (ODBC) alone.</source>
        <translation>只試直接通道（ODBC）。</translation>
    </message>
    <message>
        <source>Try the application-server channel alone.</source>
        <translation>只試應用程式伺服器通道。</translation>
    </message>
    <message>
        <source>Leave the rows inserted in TEST_P.</source>
        <translation>將插入的資料列留在 TEST_P 中。</translation>
    </message>
    <message>
        <source>The part number to insert (default: a new one of 10 characters for every run, so that checks running at once never collide).</source>
        <translation>要插入的料號（預設：每次執行都產生新的 10 個字元料號，讓同時執行的檢查不會互相衝突）。</translation>
    </message>
    <message>
        <source>The part name to insert (default: %1, which shows a path that converts characters in silence).</source>
        <translation>要插入的品名（預設：%1，可看出默默轉換字元的路徑）。</translation>
    </message>
    <message>
        <source>Send this free statement instead of the TEST_P insert, as &quot;新增 Require Table&quot; does; nothing is read back or deleted.</source>
        <translation>改送出這個自由陳述式，而不是 TEST_P 的插入，如同 &quot;新增 Require Table&quot;；不讀回也不刪除任何資料。</translation>
    </message>
    <message>
        <source>Print one JSON object instead of lines.</source>
        <translation>輸出一個 JSON 物件，而不是逐行文字。</translation>
    </message>
    <message>
        <source>--number: the part number is empty.</source>
        <translation>--number：料號是空的。</translation>
    </message>
    <message>
        <source>--timeout: &apos;%1&apos; is not a whole number of seconds from 1 to %2.</source>
        <translation>--timeout：「%1」不是 1 到 %2 之間的整數秒數。</translation>
    </message>
    <message>
        <source>The language of this help and of the refusal of a wrong command line (Traditional Chinese for zh_TW). The answer does not change with it, as monitors read it.</source>
        <translation>這份說明與錯誤命令列拒絕訊息的語言（zh_TW 為正體中文）。回覆內容不隨語言設定改變，以便監控程式讀取。</translation>
    </message>
    <message>
        <source>Tries the window&apos;s two database paths without a window, for a script, a deployment or a monitor: through the application server on the D-Bus session bus (as &quot;ClientDataSet  ADD&quot;) and directly through ODBC (as &quot;ADO ADD&quot;), with the window&apos;s settings. On each it opens the path, inserts one TEST_P row, reads it back and compares it with what was sent, character for character, then deletes it through the same channel. The server&apos;s row is read back through the direct channel. Both channels run at once, and the whole run ends within the timeout: a statement still running is cancelled and the check&apos;s row deleted. The first line of the answer is in the form that monitoring plugins print, with the total time and every step&apos;s time as performance data; one line follows for each channel and step, with its time and, where it failed, the database&apos;s or the server&apos;s message.</source>
        <translation>不開視窗，試驗視窗的兩條資料庫路徑，供指令稿、部署或監控使用：經由 D-Bus 工作階段匯流排上的應用程式伺服器（如同 &quot;ClientDataSet  ADD&quot;），以及直接經由 ODBC（如同 &quot;ADO ADD&quot;），並使用視窗的設定。在每條路徑上，它開啟路徑、插入一筆 TEST_P 資料列、讀回並逐字元與送出的內容比對，再經由同一通道刪除。伺服器那筆資料列是經由直接通道讀回。兩個通道同時執行，整次執行在逾時內結束：仍在執行的陳述式會被取消，檢查自己的資料列會被刪除。回覆的第一行採用監控外掛程式輸出的格式，並以總時間與每個步驟的時間作為效能資料；其後每個通道與步驟各一行，附上所花時間，失敗時並附上資料庫或伺服器的訊息。</translation>
    </message>
    <message>
        <source>UNKNOWN: the check could not run (a wrong option, settings missing or refused, no session bus), or it was stopped by SIGTERM or SIGINT.</source>
        <translation>UNKNOWN：檢查無法執行（選項錯誤、設定缺少或遭拒、沒有工作階段匯流排），或被 SIGTERM 或 SIGINT 停止。</translation>
    </message>
    <message>
        <source>The direct channel alone, ended after 10 s; WARNING above 200 ms in all, CRITICAL above 1000 ms.</source>
        <translation>只試直接通道，10 秒後結束；總時間超過 200 毫秒為 WARNING，超過 1000 毫秒為 CRITICAL。</translation>
    </message>
    <message>
        <source>One path of several, with a settings file of its own, its metrics for node_exporter&apos;s textfile collector.</source>
        <translation>多條路徑中的一條，使用自己的設定檔，並為 node_exporter 的 textfile collector 寫出指標。</translation>
    </message>
    <message>
        <source>Every five minutes with ~/.config/testtool/orders.conf, the answer in the journal (journalctl --user -u testtool-check@orders).</source>
        <translation>每五分鐘以 ~/.config/testtool/orders.conf 檢查一次，回覆寫入日誌（journalctl --user -u testtool-check@orders）。</translation>
    </message>
    <message>
        <source>Describe the path after the steps: what each channel reaches; twice (-vv), where its settings came from too.</source>
        <translation>在步驟之後描述路徑：每個通道連到哪裡；給兩次（-vv）時，也列出設定來自何處。</translation>
    </message>
    <message>
        <source>End the whole run within this many seconds (default %1), both channels together: a statement still running is cancelled and the check&apos;s row deleted before it.</source>
        <translation>整次執行在這麼多秒內結束（預設 %1），兩個通道一併計算：仍在執行的陳述式會在此之前被取消，檢查自己的資料列也會被刪除。</translation>
    </message>
    <message>
        <source>WARNING when the run takes longer than this many milliseconds; STEP=MS for one step (insert=200, direct_open=100). May be repeated.</source>
        <translation>執行時間超過這麼多毫秒時為 WARNING；STEP=MS 針對單一步驟（insert=200、direct_open=100）。可重複指定。</translation>
    </message>
    <message>
        <source>CRITICAL when the run takes longer than this many milliseconds; STEP=MS for one step. May be repeated.</source>
        <translation>執行時間超過這麼多毫秒時為 CRITICAL；STEP=MS 針對單一步驟。可重複指定。</translation>
    </message>
    <message>
        <source>Read this testtool.conf alone, instead of the user&apos;s and the system&apos;s: one file for each path to watch.</source>
        <translation>只讀取這個 testtool.conf，而不讀使用者與系統的設定檔：每條要監看的路徑各用一個檔案。</translation>
    </message>
    <message>
        <source>Also write the answer as metrics for node_exporter&apos;s textfile collector to this file (written beside it, then renamed over it).</source>
        <translation>另將回覆以 node_exporter 的 textfile collector 指標格式寫入這個檔案（先寫在它旁邊，再改名取代它）。</translation>
    </message>
    <message>
        <source>--%1: &apos;%2&apos; is neither milliseconds nor STEP=MS.</source>
        <translation>--%1：「%2」既不是毫秒數，也不是 STEP=MS。</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Files</source>
        <translation>檔案</translation>
    </message>
    <message>
        <source>Environment</source>
        <translation>環境變數</translation>
    </message>
    <message>
        <source>Exit status</source>
        <translation>結束狀態</translation>
    </message>
    <message>
        <source>Examples</source>
        <translation>範例</translation>
    </message>
    <message>
        <source>See also</source>
        <translation>另請參閱</translation>
    </message>
    <message>
        <source>Usage: %1 [options]</source>
        <translation>用法：%1 [選項]</translation>
    </message>
    <message>
        <source>%1:</source>
        <translation>%1：</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>執行「%1 --help」可取得更多資訊。</translation>
    </message>
    <message>
        <source>Show this help, then exit.</source>
        <translation>顯示這份說明後結束。</translation>
    </message>
    <message>
        <source>Show the version, then exit.</source>
        <translation>顯示版本後結束。</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>非預期的引數「%1」。</translation>
    </message>
</context>
<context>
    <name>Composition</name>
    <message>
        <source>TEST_P holds part number %1</source>
        <translation>TEST_P 中已有料號 %1</translation>
    </message>
</context>
<context>
    <name>DirectSettings</name>
    <message>
        <source>LoginTimeout is &quot;%1&quot;; it must be a whole number from 1 to 3600</source>
        <translation>LoginTimeout 的值為「%1」；必須是 1 到 3600 之間的整數</translation>
    </message>
</context>
<context>
    <name>EmbeddedDatabase</name>
    <message>
        <source>The embedded database %1 cannot be named in an SQLite ODBC connection string, which ends its file name at &quot;;&quot;; set XDG_DATA_HOME to a directory without &quot;;&quot; or configure a ConnectionString</source>
        <translation>內嵌資料庫 %1 無法寫進 SQLite 的 ODBC 連線字串，因為該字串會在「;」處結束檔名；請將 XDG_DATA_HOME 設為不含「;」的目錄，或設定 ConnectionString</translation>
    </message>
    <message>
        <source>Cannot create the directory %1 for the user alone</source>
        <translation>無法建立只供使用者本人使用的目錄 %1</translation>
    </message>
    <message>
        <source>Cannot make %1 readable by its owner alone</source>
        <translation>無法將 %1 設為只有擁有者可讀取</translation>
    </message>
</context>
<context>
    <name>Explain</name>
    <message>
        <source>the direct connection to the database</source>
        <translation>與資料庫的直接連線</translation>
    </message>
    <message>
        <source>the application server&apos;s own connection to its database</source>
        <translation>應用程式伺服器本身與其資料庫的連線</translation>
    </message>
    <message>
        <source>the bus, starting the application server</source>
        <translation>匯流排，在啟動應用程式伺服器時</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>ODBC driver manager</source>
        <translation>ODBC 驅動程式管理員</translation>
    </message>
    <message>
        <source>ODBC driver library</source>
        <translation>ODBC 驅動程式程式庫</translation>
    </message>
    <message>
        <source>host name lookup</source>
        <translation>主機名稱查詢</translation>
    </message>
    <message>
        <source>TCP connection</source>
        <translation>TCP 連線</translation>
    </message>
    <message>
        <source>encryption (TLS)</source>
        <translation>加密（TLS）</translation>
    </message>
    <message>
        <source>login</source>
        <translation>登入</translation>
    </message>
    <message>
        <source>database</source>
        <translation>資料庫</translation>
    </message>
    <message>
        <source>table or column</source>
        <translation>資料表或欄位</translation>
    </message>
    <message>
        <source>privilege</source>
        <translation>權限</translation>
    </message>
    <message>
        <source>activation</source>
        <translation>啟動</translation>
    </message>
    <message>
        <source>Failed: %1, at the layer: %2.</source>
        <translation>失敗處：%1，所在層：%2。</translation>
    </message>
    <message>
        <source>To change: %1</source>
        <translation>要更改的：%1</translation>
    </message>
    <message>
        <source>No .service file of the bus names %1: put one into a service directory of the session bus (%2), as cmake --install does, and check the window&apos;s ServerGUID.</source>
        <translation>匯流排沒有任何 .service 檔案指名 %1：請如 cmake --install 所做的，在工作階段匯流排的服務目錄（%2）中放入一個，並檢查視窗的 ServerGUID。</translation>
    </message>
    <message>
        <source>Exec= in %1</source>
        <translation>%1 中的 Exec=</translation>
    </message>
    <message>
        <source>the Exec= line of its .service file</source>
        <translation>其 .service 檔案的 Exec= 行</translation>
    </message>
    <message>
        <source>its standard error is in the journal (journalctl --user -u testtool-appserver) or where the bus&apos;s own output goes</source>
        <translation>它的標準錯誤輸出在日誌中（journalctl --user -u testtool-appserver），或在匯流排本身輸出的去處</translation>
    </message>
    <message>
        <source>%1 names the program %2, which does not exist or may not be run: correct Exec=, or install the server there.</source>
        <translation>%1 指名的程式 %2 不存在或不得執行：請更正 Exec=，或把伺服器安裝在那裡。</translation>
    </message>
    <message>
        <source>The bus could not run the program of %1 (%2).</source>
        <translation>匯流排無法執行 %1 的程式（%2）。</translation>
    </message>
    <message>
        <source>the server</source>
        <translation>伺服器</translation>
    </message>
    <message>
        <source>%1 (%2) was killed by signal %3 (%4) before it took its bus name (is it an application server?); %5.</source>
        <translation>%1（%2）在取得其匯流排名稱之前就被訊號 %3（%4）終止（它是應用程式伺服器嗎？）；%5。</translation>
    </message>
    <message>
        <source>%1 (%2) ended with status %3 before it took its bus name; %4.</source>
        <translation>%1（%2）在取得其匯流排名稱之前就以狀態 %3 結束；%4。</translation>
    </message>
    <message>
        <source>The program of %1 ran, but never took the bus name %2.</source>
        <translation>%1 的程式已執行，但始終沒有取得匯流排名稱 %2。</translation>
    </message>
    <message>
        <source>the connection string</source>
        <translation>連線字串</translation>
    </message>
    <message>
        <source>%1= in %2</source>
        <translation>%2 中的 %1=</translation>
    </message>
    <message>
        <source>%1= of data source [%2] in %3</source>
        <translation>%3 中資料來源 [%2] 的 %1=</translation>
    </message>
    <message>
        <source> Did you mean &quot;%1&quot;?</source>
        <translation> 您要的是不是「%1」？</translation>
    </message>
    <message>
        <source>(not set)</source>
        <translation>（未設定）</translation>
    </message>
    <message>
        <source> The application server, started by the bus, sees %1; a variable exported in your shell alone does not reach it (dbus-update-activation-environment VARIABLE passes one on).</source>
        <translation> 由匯流排啟動的應用程式伺服器看到的是 %1；只在您的 shell 中匯出的變數傳不到它那裡（dbus-update-activation-environment VARIABLE 可以把變數傳過去）。</translation>
    </message>
    <message>
        <source>Driver={%1} (%2) is registered nowhere: %3 has no section [%1].</source>
        <translation>Driver={%1}（%2）沒有在任何地方註冊：%3 中沒有 [%1] 區段。</translation>
    </message>
    <message>
        <source>%1 names neither DSN= nor Driver=.</source>
        <translation>%1 既沒有 DSN= 也沒有 Driver=。</translation>
    </message>
    <message>
        <source>ODBCINI names %1, which does not exist: correct or unset ODBCINI.</source>
        <translation>ODBCINI 指向 %1，但該檔案不存在：請更正或取消設定 ODBCINI。</translation>
    </message>
    <message>
        <source>No data source is named &quot;%1&quot; (DSN= in %2) in %3 or %4.</source>
        <translation>%3 與 %4 中都沒有名為「%1」的資料來源（%2 中的 DSN=）。</translation>
    </message>
    <message>
        <source>Data source [%1] in %2 has Driver=%3, which is registered nowhere: %4 has no section [%3].</source>
        <translation>%2 中的資料來源 [%1] 設有 Driver=%3，但它沒有在任何地方註冊：%4 中沒有 [%3] 區段。</translation>
    </message>
    <message>
        <source>The driver manager could not load the library of driver &quot;%1&quot; (Driver= of [%1] in %2).</source>
        <translation>驅動程式管理員無法載入驅動程式「%1」的程式庫（%2 中 [%1] 的 Driver=）。</translation>
    </message>
    <message>
        <source>The directory %1 does not exist: create it (mkdir -p %1), or correct %2.</source>
        <translation>目錄 %1 不存在：請建立它（mkdir -p %1），或更正 %2。</translation>
    </message>
    <message>
        <source>%1 is &quot;%2&quot;, not a port number.</source>
        <translation>%1 為「%2」，不是連接埠號碼。</translation>
    </message>
    <message>
        <source>The host name &quot;%1&quot; does not resolve: correct %2.</source>
        <translation>無法解析主機名稱「%1」：請更正 %2。</translation>
    </message>
    <message>
        <source>Nothing listens on %1 port %2 (%3): start the database server there, or correct %4.</source>
        <translation>%1 的連接埠 %2（%3）上沒有程式在接聽：請在那裡啟動資料庫伺服器，或更正 %4。</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation>%1 或 %2</translation>
    </message>
    <message>
        <source>%1= or %2= in %3</source>
        <translation>%3 中的 %1= 或 %2=</translation>
    </message>
    <message>
        <source>%1= or %2= of data source [%3] in %4</source>
        <translation>%4 中資料來源 [%3] 的 %1= 或 %2=</translation>
    </message>
    <message>
        <source>No address of %1 (%2) answered on port %3: a firewall, or a host that is down; check %4.</source>
        <translation>%1（%2）沒有任何位址在連接埠 %3 上回應：可能是防火牆，或主機已關機；請檢查 %4。</translation>
    </message>
    <message>
        <source>the database</source>
        <translation>資料庫</translation>
    </message>
    <message>
        <source>The user &quot;%1&quot; or its password is refused: correct %2 or the password beside it.</source>
        <translation>使用者「%1」或其密碼遭拒：請更正 %2 或其旁的密碼。</translation>
    </message>
    <message>
        <source>There is no database &quot;%1&quot; on that server: correct %2, or create it.</source>
        <translation>該伺服器上沒有資料庫「%1」：請更正 %2，或建立該資料庫。</translation>
    </message>
    <message>
        <source>The user &quot;%1&quot; may not use the database &quot;%2&quot;: GRANT ALL ON `%2`.* TO %4 (as an administrator), or correct %3.</source>
        <translation>使用者「%1」不得使用資料庫「%2」：請（以管理員身分）執行 GRANT ALL ON `%2`.* TO %4，或更正 %3。</translation>
    </message>
    <message>
        <source>The server accepts only encrypted connections: set %1=%2 in %3.</source>
        <translation>伺服器只接受加密連線：請在 %3 中設定 %1=%2。</translation>
    </message>
    <message>
        <source>the script for your database in %1</source>
        <translation>%1 中適用於您資料庫的指令稿</translation>
    </message>
    <message>
        <source>Column %1 of %2 holds at most %3 characters; the value sent has %4: shorten it, or widen the column.</source>
        <translation>%2 的欄位 %1 最多容納 %3 個字元，送出的值有 %4 個：請縮短該值，或加寬該欄位。</translation>
    </message>
    <message>
        <source>The user &quot;%1&quot; has no %2 privilege on %3: GRANT %2 ON TABLE %3 TO &quot;%1&quot; (as the table&apos;s owner).</source>
        <translation>使用者「%1」在 %3 上沒有 %2 權限：請（以資料表擁有者身分）執行 GRANT %2 ON TABLE %3 TO &quot;%1&quot;。</translation>
    </message>
    <message>
        <source>The user &quot;%1&quot; has no %2 privilege on %3: GRANT %2 ON %4 TO %5 (as an administrator).</source>
        <translation>使用者「%1」在 %3 上沒有 %2 權限：請（以管理員身分）執行 GRANT %2 ON %4 TO %5。</translation>
    </message>
    <message>
        <source>The file %1 (%2) may not be written by this user: chmod u+w %1, or use a copy of your own.</source>
        <translation>此使用者不得寫入檔案 %1（%2）：請執行 chmod u+w %1，或改用自己的複本。</translation>
    </message>
    <message>
        <source>The table %1 does not exist in this database: correct its name in the statement, or create it.</source>
        <translation>此資料庫中沒有資料表 %1：請更正陳述式中的名稱，或先建立它。</translation>
    </message>
    <message>
        <source>The table %1 does not exist in this database: create the test tables with %2.</source>
        <translation>此資料庫中沒有資料表 %1：請以 %2 建立測試資料表。</translation>
    </message>
    <message>
        <source>Driver= of data source [%1] in %2</source>
        <translation>%2 中資料來源 [%1] 的 Driver=</translation>
    </message>
    <message>
        <source>Driver= in %1</source>
        <translation>%1 中的 Driver=</translation>
    </message>
    <message>
        <source>%1 does not exist: install the driver&apos;s package, or correct %2.</source>
        <translation>%1 不存在：請安裝該驅動程式的套件，或更正 %2。</translation>
    </message>
    <message>
        <source>%1 does not exist: install the driver&apos;s package, or correct Driver= of [%2] in %3, line %4.</source>
        <translation>%1 不存在：請安裝該驅動程式的套件，或更正 %3 第 %4 行 [%2] 的 Driver=。</translation>
    </message>
    <message>
        <source>There is no socket at %1: the database server is not running, or its socket is elsewhere; correct %2.</source>
        <translation>%1 處沒有通訊端：資料庫伺服器未在執行，或其通訊端在別處；請更正 %2。</translation>
    </message>
    <message>
        <source>Nothing listens on the socket %1: start the database server, or correct %2.</source>
        <translation>通訊端 %1 上沒有程式在接聽：請啟動資料庫伺服器，或更正 %2。</translation>
    </message>
    <message>
        <source>The socket %1 accepts connections, but what answers there is not %2: correct %3.</source>
        <translation>通訊端 %1 接受連線，但在那裡回應的不是 %2：請更正 %3。</translation>
    </message>
    <message>
        <source>%1 port %2</source>
        <translation>%1 的連接埠 %2</translation>
    </message>
    <message>
        <source>%1 port %2 (%3)</source>
        <translation>%1 的連接埠 %2（%3）</translation>
    </message>
    <message>
        <source>%1 is answered by an %2 server, not by %3: correct %4.</source>
        <translation>%1 由 %2 伺服器回應，而不是 %3：請更正 %4。</translation>
    </message>
    <message>
        <source>%1 accepts connections, but what answers there is not %2: correct %3.</source>
        <translation>%1 接受連線，但在那裡回應的不是 %2：請更正 %3。</translation>
    </message>
    <message>
        <source> Data source [%1] is defined in both %2 and %3: the driver manager reads the definition in %2, which comes first.</source>
        <translation> 資料來源 [%1] 在 %2 與 %3 中都有定義：驅動程式管理員讀取的是 %2 中的定義，因為它優先。</translation>
    </message>
    <message>
        <source>Unix socket connection</source>
        <translation>Unix 通訊端連線</translation>
    </message>
</context>
<context>
    <name>LauncherHelp</name>
    <message>
        <source>Opens testtool on the embedded SQLite database unless another is configured: creates the database with both test tables, points the direct channel at it, and starts a session bus for the window when there is none. Run again, it reuses all of it. What it cannot set up (a refused settings file, a data directory it cannot create or whose path a connection string cannot hold) it says on standard error, then opens the window all the same, whose error box shows the refusal on each click. The desktop entry runs it.</source>
        <translation>除非已設定其他資料庫，否則以內嵌的 SQLite 資料庫開啟 testtool：建立含兩個測試資料表的資料庫，將直接通道指向它，並在沒有工作階段匯流排時為視窗啟動一個。再次執行時會沿用這一切。無法設定的部分（遭拒的設定檔、無法建立或路徑無法放進連線字串的資料目錄）會在標準錯誤輸出說明，然後照樣開啟視窗，每次點按時由錯誤訊息框顯示拒絕的原因。桌面項目執行的就是它。</translation>
    </message>
    <message>
        <source>Gets [direct] ConnectionString, the embedded database, unless a settings file sets it already; and [appserver] BusAddress with --appserver-host ($XDG_CONFIG_HOME/testtool/testtool.conf).</source>
        <translation>寫入 [direct] ConnectionString，即內嵌資料庫，除非已有設定檔設定了它；使用 --appserver-host 時並寫入 [appserver] BusAddress（$XDG_CONFIG_HOME/testtool/testtool.conf）。</translation>
    </message>
    <message>
        <source>Settings for all users, read after the user&apos;s (in each of $XDG_CONFIG_DIRS).</source>
        <translation>供所有使用者使用的設定，在使用者本人的設定之後讀取（位於 $XDG_CONFIG_DIRS 的每個目錄中）。</translation>
    </message>
    <message>
        <source>The embedded database, created with both tables where it is missing ($XDG_DATA_HOME/testtool/testtool.sqlite).</source>
        <translation>內嵌資料庫，不存在時建立，並含兩個資料表（$XDG_DATA_HOME/testtool/testtool.sqlite）。</translation>
    </message>
    <message>
        <source>The registrations by which the session bus starts the application server.</source>
        <translation>工作階段匯流排據以啟動應用程式伺服器的登錄檔。</translation>
    </message>
    <message>
        <source>Where the window shows; with none of them set it sets up, says how to see the window and stops.</source>
        <translation>視窗顯示的位置；三者都未設定時，它完成設定、說明如何看到視窗，然後停止。</translation>
    </message>
    <message>
        <source>The session bus; without one it runs the window under dbus-run-session.</source>
        <translation>工作階段匯流排；沒有時，它以 dbus-run-session 執行視窗。</translation>
    </message>
    <message>
        <source>Where the files above are.</source>
        <translation>上述檔案所在的位置。</translation>
    </message>
    <message>
        <source>The window was closed, or --help or --version answered.</source>
        <translation>視窗已關閉，或已回覆 --help 或 --version。</translation>
    </message>
    <message>
        <source>There is no display to show the window on.</source>
        <translation>沒有可顯示視窗的顯示器。</translation>
    </message>
    <message>
        <source>A wrong option.</source>
        <translation>選項錯誤。</translation>
    </message>
    <message>
        <source>Opens the window on the embedded database.</source>
        <translation>以內嵌資料庫開啟視窗。</translation>
    </message>
    <message>
        <source>From now on reaches the application server on the session bus of tester on apphost, through ssh on port 2222.</source>
        <translation>從此經由連接埠 2222 上的 ssh，連到 apphost 上 tester 的工作階段匯流排上的應用程式伺服器。</translation>
    </message>
    <message>
        <source>Opens it on a virtual display.</source>
        <translation>在虛擬顯示器上開啟。</translation>
    </message>
    <message>
        <source>The language of its messages and of the window&apos;s: Traditional Chinese for zh_TW, English otherwise.</source>
        <translation>它的訊息與視窗訊息的語言：zh_TW 為正體中文，其他為英文。</translation>
    </message>
</context>
<context>
    <name>LogMemo</name>
    <message>
        <source>[cut here: the box shows %1 of this entry&apos;s %2 characters; copying it takes them all]</source>
        <translation>[在此截斷：此框只顯示這筆項目 %2 個字元中的 %1 個；複製時會取得全部字元]</translation>
    </message>
</context>
<context>
    <name>OdbcConnection</name>
    <message>
        <source>The ODBC driver manager cannot allocate an environment (out of memory?)</source>
        <translation>ODBC 驅動程式管理員無法配置環境（記憶體不足？）</translation>
    </message>
    <message>
        <source>Stopped waiting for the connection to the database to open; the attempt was given up</source>
        <translation>已停止等候資料庫連線開啟；這次連線嘗試已放棄</translation>
    </message>
    <message>
        <source>The database did not answer within the login timeout of %1 s; the attempt to connect was given up (the ODBC driver does not keep that timeout itself)</source>
        <translation>資料庫在 %1 秒的登入逾時內沒有回應；這次連線嘗試已放棄（ODBC 驅動程式本身不遵守該逾時）</translation>
    </message>
    <message>
        <source>The connection to the database was lost after the statement was sent, so it may have run: look in the database for what it would have changed before sending it again. The driver said: %1</source>
        <translation>陳述式送出後與資料庫的連線中斷，因此它可能已執行：再次送出前，請先到資料庫查看它會變更的內容。驅動程式的訊息：%1</translation>
    </message>
    <message>
        <source>%1. The connection before it was lost with the statement on its way, so the statement may have run: look in the database before sending it again. The driver said then: %2</source>
        <translation>%1。先前的連線在陳述式送出途中中斷，因此陳述式可能已執行：再次送出前，請先查看資料庫。驅動程式當時的訊息：%2</translation>
    </message>
    <message>
        <source>The connection to the database was lost after the statement was sent. On a new connection %1, stored by this statement or before it, so the statement was not sent again. The driver said: %2</source>
        <translation>陳述式送出後與資料庫的連線中斷。在新連線上查到 %1，是由這個陳述式或更早存入的，因此陳述式沒有再次送出。驅動程式的訊息：%2</translation>
    </message>
    <message>
        <source>Stopped before the statement was sent; nothing was run</source>
        <translation>在陳述式送出前已停止；沒有執行任何內容</translation>
    </message>
    <message>
        <source>Stopped too late: the statement had already run to its end, and it is stored</source>
        <translation>停止得太晚：陳述式已執行完畢，並已存入</translation>
    </message>
    <message>
        <source>The statement was stored, but the database&apos;s warnings about it could not be read: %1</source>
        <translation>陳述式已存入，但無法讀取資料庫對它的警告：%1</translation>
    </message>
    <message>
        <source>the statement sent before the connection was lost</source>
        <translation>連線中斷前送出的陳述式</translation>
    </message>
    <message>
        <source>The connection to the database was lost after the statement was sent, and the database still runs it in session %1 after %2 s: it may yet be stored, and it was not sent again. It goes on until it ends or the database stops it; once the database no longer shows session %1 running a statement, look whether %3. The driver said: %4</source>
        <translation>陳述式送出後與資料庫的連線中斷，而 %2 秒後資料庫仍在工作階段 %1 中執行它：它仍可能被存入，因此沒有再次送出。它會持續到執行完畢或被資料庫停止為止；等資料庫不再顯示工作階段 %1 正在執行陳述式時，請查看是否 %3。驅動程式的訊息：%4</translation>
    </message>
    <message>
        <source>The connection to the database was lost after the statement was sent, and the database still runs it in session %1 after %2 s: it may yet take effect, and it was not sent again. It goes on until it ends or the database stops it; once the database no longer shows session %1 running a statement, look in the database for what it would have changed. The driver said: %3</source>
        <translation>陳述式送出後與資料庫的連線中斷，而 %2 秒後資料庫仍在工作階段 %1 中執行它：它仍可能生效，因此沒有再次送出。它會持續到執行完畢或被資料庫停止為止；等資料庫不再顯示工作階段 %1 正在執行陳述式時，請到資料庫查看它會變更的內容。驅動程式的訊息：%3</translation>
    </message>
    <message>
        <source>The connection to the database was lost after the statement was sent, so it may have run; the session that ran it has ended, so the database now shows what it changed: look there before sending it again. The driver said: %1</source>
        <translation>陳述式送出後與資料庫的連線中斷，因此它可能已執行；執行它的工作階段已經結束，所以資料庫現在呈現的就是它所做的變更：再次送出前請先到資料庫查看。驅動程式的訊息：%1</translation>
    </message>
</context>
<context>
    <name>ProgramErrors</name>
    <message>
        <source>To accept the server host&apos;s key, connect once in a terminal: ssh %1</source>
        <translation>若要接受伺服器主機的金鑰，請在終端機中連線一次：ssh %1</translation>
    </message>
    <message>
        <source>The server host must accept your key without a password: ssh-copy-id %1</source>
        <translation>伺服器主機必須不經密碼接受您的金鑰：ssh-copy-id %1</translation>
    </message>
</context>
<context>
    <name>ReadableSecret</name>
    <message>
        <source>%1 holds a password and can be read by others; restrict it with: chmod 600 %1</source>
        <translation>%1 含有密碼，且其他人可以讀取；請以此指令限制：chmod 600 %1</translation>
    </message>
</context>
<context>
    <name>ServerDatabase</name>
    <message>
        <source>ConnectionString in %1</source>
        <translation>%1 中的 ConnectionString</translation>
    </message>
</context>
<context>
    <name>ServerHelp</name>
    <message>
        <source>The reference application server of testtool. The session bus starts it on the first click of &quot;ClientDataSet  ADD&quot;, or hands the start to systemd, which runs it as the user service testtool-appserver. Its provider &quot;DataSetProvider1&quot; runs each statement on the server&apos;s own database; it leaves after a time without calls, and at once when its bus ends, cancelling the statements it runs. It writes one line to standard error when it starts, for each failed call and when it leaves, passwords masked.</source>
        <translation>testtool 的參考應用程式伺服器。工作階段匯流排在第一次點按 &quot;ClientDataSet  ADD&quot; 時啟動它，或把啟動交給 systemd，以使用者服務 testtool-appserver 執行。它的提供者 &quot;DataSetProvider1&quot; 在伺服器自己的資料庫上執行每個陳述式；一段時間沒有呼叫後便會結束，它的匯流排結束時則立即結束，並取消正在執行的陳述式。啟動時、每次呼叫失敗時以及結束時，它都會在標準錯誤輸出寫一行，其中的密碼會遮蔽。</translation>
    </message>
    <message>
        <source>Its settings ($XDG_CONFIG_HOME/testtool/appserver.conf, or --config): ConnectionString, the ODBC connection string of its database (none: the embedded one); IdleSeconds, how long it stays without calls (60); Workers, how many statements it runs at once (8). A file that holds a password must be readable by its owner alone.</source>
        <translation>它的設定（$XDG_CONFIG_HOME/testtool/appserver.conf，或 --config）：ConnectionString，其資料庫的 ODBC 連線字串（未設定：內嵌資料庫）；IdleSeconds，沒有呼叫時保持執行多久（60）；Workers，同時執行多少個陳述式（8）。含有密碼的檔案必須只有擁有者可讀取。</translation>
    </message>
    <message>
        <source>The embedded SQLite database, created with both tables on the first statement ($XDG_DATA_HOME/testtool/testtool.sqlite).</source>
        <translation>內嵌的 SQLite 資料庫，在第一個陳述式時建立，並含兩個資料表（$XDG_DATA_HOME/testtool/testtool.sqlite）。</translation>
    </message>
    <message>
        <source>Its registrations with the session bus, one for each of its two bus names.</source>
        <translation>它在工作階段匯流排上的登錄檔，兩個匯流排名稱各一個。</translation>
    </message>
    <message>
        <source>The systemd user unit that a systemd session&apos;s bus hands the start to.</source>
        <translation>systemd 工作階段的匯流排將啟動交付給的 systemd 使用者單元。</translation>
    </message>
    <message>
        <source>The bus it answers on, as the bus that starts it sets it.</source>
        <translation>它回應的匯流排，由啟動它的匯流排設定。</translation>
    </message>
    <message>
        <source>Where its settings and the embedded database are.</source>
        <translation>它的設定與內嵌資料庫所在的位置。</translation>
    </message>
    <message>
        <source>It left after IdleSeconds without calls, or its bus ended.</source>
        <translation>經過 IdleSeconds 沒有呼叫後結束，或它的匯流排已結束。</translation>
    </message>
    <message>
        <source>It could not start: its settings are refused, there is no bus, or its names are taken.</source>
        <translation>無法啟動：設定遭拒、沒有匯流排，或它的名稱已被占用。</translation>
    </message>
    <message>
        <source>A wrong option.</source>
        <translation>選項錯誤。</translation>
    </message>
    <message>
        <source>Follows its lines on a systemd session.</source>
        <translation>在 systemd 工作階段上持續顯示它寫出的行。</translation>
    </message>
    <message>
        <source>Ends it, e.g. after a change of its settings; the next click starts it again.</source>
        <translation>結束它，例如在變更設定之後；下一次點按會再啟動它。</translation>
    </message>
    <message>
        <source>Read the settings from file, not from ~/.config/testtool/appserver.conf.</source>
        <translation>從 file 讀取設定，而不是從 ~/.config/testtool/appserver.conf。</translation>
    </message>
    <message>
        <source>Answer for the class identifier id, not the reference one.</source>
        <translation>以類別識別碼 id 回應，而不是參考識別碼。</translation>
    </message>
    <message>
        <source>Answer for the program identifier id, not the reference one.</source>
        <translation>以程式識別碼 id 回應，而不是參考識別碼。</translation>
    </message>
    <message>
        <source>The language of this help (Traditional Chinese for zh_TW). What it answers its callers and writes to its log does not change with it.</source>
        <translation>這份說明的語言（zh_TW 為正體中文）。它回覆呼叫者及寫入日誌的內容不隨語言設定改變。</translation>
    </message>
</context>
<context>
    <name>ServerSettings</name>
    <message>
        <source>%1 is &quot;%2&quot;; it must be a whole number</source>
        <translation>%1 的值為「%2」；必須是整數</translation>
    </message>
    <message>
        <source>%1 is %2; it must be from 1 to %3</source>
        <translation>%1 的值為 %2；必須介於 1 到 %3 之間</translation>
    </message>
</context>
<context>
    <name>SettingsFile</name>
    <message>
        <source>text follows the closing double quote; put all of the value inside the quotes</source>
        <translation>右雙引號後面還有文字；請把整個值放在引號內</translation>
    </message>
    <message>
        <source>the closing double quote is missing; end the value with &quot;</source>
        <translation>缺少右雙引號；請以 &quot; 結束這個值</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2 (a folder on its way cannot be searched?)</source>
        <translation>無法讀取 %1：%2（路徑上有無法搜尋的資料夾？）</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>無法讀取 %1：%2</translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <translation>%1 第 %2 行：%3</translation>
    </message>
    <message>
        <source>holds bytes that are not UTF-8; write the file in UTF-8</source>
        <translation>含有不是 UTF-8 的位元組；請以 UTF-8 撰寫這個檔案</translation>
    </message>
    <message>
        <source>holds a NUL character (code 0); remove it</source>
        <translation>含有 NUL 字元（代碼 0）；請將它移除</translation>
    </message>
    <message>
        <source>[%1] is not a section of this file; its sections are %2</source>
        <translation>[%1] 不是這個檔案的區段；它的區段有 %2</translation>
    </message>
    <message>
        <source>is neither [Group] nor Key=value</source>
        <translation>既不是 [Group] 也不是 Key=value</translation>
    </message>
    <message>
        <source>%1 is set again (first on line %2); keep one of them</source>
        <translation>%1 重複設定（第一次在第 %2 行）；請只保留其中一個</translation>
    </message>
    <message>
        <source>%1 is not a setting of [%2]; its settings are %3</source>
        <translation>%1 不是 [%2] 的設定；它的設定有 %3</translation>
    </message>
    <message>
        <source>%1 is not a setting of [%2], which holds none; start a section first</source>
        <translation>%1 不是 [%2] 的設定，該區段沒有任何設定；請先開始一個區段</translation>
    </message>
</context>
<context>
    <name>SettingsWrite</name>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>無法讀取 %1：%2</translation>
    </message>
    <message>
        <source>Cannot create the directory %1</source>
        <translation>無法建立目錄 %1</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>無法寫入 %1：%2</translation>
    </message>
</context>
<context>
    <name>Setup</name>
    <message>
        <source>--appserver-host %1: %2; name the server host as [user@]host</source>
        <translation>--appserver-host %1：%2；請以 [user@]host 指定伺服器主機</translation>
    </message>
    <message>
        <source>the destination is empty</source>
        <translation>目的地是空的</translation>
    </message>
    <message>
        <source>a destination cannot start with &quot;-&quot;</source>
        <translation>目的地不能以「-」開頭</translation>
    </message>
    <message>
        <source>a destination holds no blanks or control characters</source>
        <translation>目的地不能含有空白或控制字元</translation>
    </message>
    <message>
        <source>Reach the application server on DESTINATION over ssh.</source>
        <translation>經由 ssh 連到 DESTINATION 上的應用程式伺服器。</translation>
    </message>
    <message>
        <source>An option for ssh, e.g. -p2222 (repeatable).</source>
        <translation>傳給 ssh 的選項，例如 -p2222（可重複）。</translation>
    </message>
    <message>
        <source>--ssh-option needs --appserver-host</source>
        <translation>--ssh-option 需要搭配 --appserver-host</translation>
    </message>
    <message>
        <source>There is no display to show the window on. Either
  - run it on a virtual one:  xvfb-run -a &lt;this command&gt;, or
  - serve it over VNC:        QT_QPA_PLATFORM=vnc &lt;this command&gt;, then point a VNC viewer at port 5900.</source>
        <translation>沒有可顯示視窗的顯示器。請選擇：
  - 在虛擬顯示器上執行：  xvfb-run -a &lt;這個指令&gt;，或
  - 經由 VNC 提供：        QT_QPA_PLATFORM=vnc &lt;這個指令&gt;，再以 VNC 檢視器連到連接埠 5900。</translation>
    </message>
</context>
<context>
    <name>StatementText</name>
    <message>
        <source>The text holds %1, half of a character (an unpaired surrogate), which no character encoding can carry; nothing was sent</source>
        <translation>文字中含有 %1，是半個字元（不成對的代理字元），任何字元編碼都無法承載；沒有送出任何內容</translation>
    </message>
    <message>
        <source>The ODBC driver&apos;s library could not be found, so it is unknown whether the driver takes wide characters, and %1 could reach the database changed; nothing was sent</source>
        <translation>找不到 ODBC 驅動程式的程式庫，因此無法得知驅動程式是否接受寬字元，%1 到達資料庫時可能已被改變；沒有送出任何內容</translation>
    </message>
</context>
<context>
    <name>TADOQuery</name>
    <message>
        <source>The statement holds a NUL character (code 0), at which the ODBC driver would cut it; nothing was sent</source>
        <translation>陳述式含有 NUL 字元（代碼 0），ODBC 驅動程式會在該處截斷它；沒有送出任何內容</translation>
    </message>
    <message>
        <source>testtool-start could not set up: %1</source>
        <translation>testtool-start 無法完成設定：%1</translation>
    </message>
</context>
<context>
    <name>TClientDataSet</name>
    <message>
        <source>The statement holds a NUL character (code 0), which a D-Bus string cannot carry; nothing was sent</source>
        <translation>陳述式含有 NUL 字元（代碼 0），D-Bus 字串無法承載；沒有送出任何內容</translation>
    </message>
    <message>
        <source>The connection was lost before the server answered: it may have run the statement. Look in the table before you click again; if the row is there, clicking again with the same part number is refused with the duplicate key.</source>
        <translation>伺服器回應之前連線就中斷了：它可能已執行了這個陳述式。再次點按之前請先查看資料表；如果資料列已在其中，用同一個料號再次點按會因重複的索引鍵而遭拒</translation>
    </message>
</context>
<context>
    <name>TDCOMConnection</name>
    <message>
        <source>there is no session bus. Start the tool with testtool-start, which starts one</source>
        <translation>沒有工作階段匯流排。請以 testtool-start 啟動本工具，它會啟動一個</translation>
    </message>
    <message>
        <source>Not connected to D-Bus server: %1</source>
        <translation>未連上 D-Bus 伺服器：%1</translation>
    </message>
    <message>
        <source>the SSH connection to %1</source>
        <translation>到 %1 的 SSH 連線</translation>
    </message>
    <message>
        <source>the application server</source>
        <translation>應用程式伺服器</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Stopped waiting for the database, which has not answered the request to cancel the statement. If it runs to its end, it is stored: look in the table before you click again; the next click opens a connection of its own</source>
        <translation>已停止等候資料庫，它沒有回應取消陳述式的要求。如果陳述式執行完畢，就會存入：再次點按之前請先查看資料表；下一次點按會開啟自己的連線</translation>
    </message>
    <message>
        <source>Stopped waiting for the application server. It cannot take the statement back: the server may still run it</source>
        <translation>已停止等候應用程式伺服器。陳述式無法收回：伺服器仍可能執行它</translation>
    </message>
    <message>
        <source>the database</source>
        <translation>資料庫</translation>
    </message>
    <message>
        <source>Part number</source>
        <translation>料號</translation>
    </message>
    <message>
        <source>PNUMBER of the TEST_P row that both buttons insert</source>
        <translation>兩個按鈕都會插入的 TEST_P 資料列之 PNUMBER</translation>
    </message>
    <message>
        <source>Part name</source>
        <translation>品名</translation>
    </message>
    <message>
        <source>PNAME of the TEST_P row that both buttons insert</source>
        <translation>兩個按鈕都會插入的 TEST_P 資料列之 PNAME</translation>
    </message>
    <message>
        <source>Sends the TEST_P row, or the free statement when 新增 Require Table is chosen, through the application server</source>
        <translation>經由應用程式伺服器送出 TEST_P 資料列；選擇「新增 Require Table」時則送出自由陳述式</translation>
    </message>
    <message>
        <source>Inserts the TEST_P row directly into the database</source>
        <translation>直接將 TEST_P 資料列插入資料庫</translation>
    </message>
    <message>
        <source>Log of ADO ADD</source>
        <translation>ADO ADD 的紀錄</translation>
    </message>
    <message>
        <source>The statement of the last click of ADO ADD</source>
        <translation>上一次按下 ADO ADD 的陳述式</translation>
    </message>
    <message>
        <source>Log of ClientDataSet  ADD</source>
        <translation>ClientDataSet  ADD 的紀錄</translation>
    </message>
    <message>
        <source>The statement of the last click of ClientDataSet  ADD</source>
        <translation>上一次按下 ClientDataSet  ADD 的陳述式</translation>
    </message>
    <message>
        <source>Note on ADO ADD</source>
        <translation>ADO ADD 的附註</translation>
    </message>
    <message>
        <source>TEST_P creation script</source>
        <translation>TEST_P 建立指令碼</translation>
    </message>
    <message>
        <source>In the SQL Server dialect</source>
        <translation>SQL Server 的語法</translation>
    </message>
    <message>
        <source>Note on ClientDataSet  ADD</source>
        <translation>ClientDataSet  ADD 的附註</translation>
    </message>
    <message>
        <source>Free statement</source>
        <translation>自由陳述式</translation>
    </message>
    <message>
        <source>What ClientDataSet  ADD sends when 新增 Require Table is chosen</source>
        <translation>選擇「新增 Require Table」時 ClientDataSet  ADD 所送出的內容</translation>
    </message>
    <message>
        <source>REQUIRE creation script</source>
        <translation>REQUIRE 建立指令碼</translation>
    </message>
    <message>
        <source>ClientDataSet  ADD sends the TEST_P row</source>
        <translation>ClientDataSet  ADD 送出 TEST_P 資料列</translation>
    </message>
    <message>
        <source>ClientDataSet  ADD sends the free statement</source>
        <translation>ClientDataSet  ADD 送出自由陳述式</translation>
    </message>
</context>
<context>
    <name>WaitDialog</name>
    <message>
        <source>Stop waiting</source>
        <translation>停止等候</translation>
    </message>
    <message>
        <source>Stopping the wait for %1 (%2 s)…</source>
        <translation>正在停止等候%1（%2 秒）…</translation>
    </message>
    <message>
        <source>Stopping the wait for %1</source>
        <translation>正在停止等候%1</translation>
    </message>
    <message>
        <source>Waiting for %1: %2 s</source>
        <translation>正在等候%1：%2 秒</translation>
    </message>
    <message>
        <source>Waiting for %1</source>
        <translation>正在等候%1</translation>
    </message>
</context>
<context>
    <name>WaitingCall</name>
    <message>
        <source>The call failed without a message</source>
        <translation>呼叫失敗，但沒有任何訊息</translation>
    </message>
</context>
<context>
    <name>WarningsBox</name>
    <message>
        <source>The row was stored, and the database said:</source>
        <translation>資料列已存入，資料庫的訊息如下：</translation>
    </message>
</context>
<context>
    <name>WindowHelp</name>
    <message>
        <source>Tries out a database path: inserts test rows into the tables TEST_P and REQUIRE, once through an application server on the D-Bus session bus (&quot;ClientDataSet  ADD&quot;) and once directly through ODBC (&quot;ADO ADD&quot;). Every failure shows in an error box with the server&apos;s or the database&apos;s own message. It takes Qt&apos;s own options as well, with one dash (-platform, -style, ...). Most users start it as testtool-start, which sets up a database first.</source>
        <translation>試驗一條資料庫路徑：把測試資料列插入 TEST_P 與 REQUIRE 資料表，一次經由 D-Bus 工作階段匯流排上的應用程式伺服器（&quot;ClientDataSet  ADD&quot;），一次直接經由 ODBC（&quot;ADO ADD&quot;）。每次失敗都會在錯誤訊息框中顯示伺服器或資料庫本身的訊息。它也接受 Qt 本身的選項，以單一破折號開頭（-platform、-style 等）。大多數使用者以 testtool-start 啟動它，它會先設定好資料庫。</translation>
    </message>
    <message>
        <source>The user&apos;s settings ($XDG_CONFIG_HOME/testtool/testtool.conf): [direct] ConnectionString, the ODBC connection string of &quot;ADO ADD&quot;; [appserver] BusAddress, the bus of the application server (none: the session bus). A file that holds a password must be readable by its owner alone.</source>
        <translation>使用者的設定（$XDG_CONFIG_HOME/testtool/testtool.conf）：[direct] ConnectionString，&quot;ADO ADD&quot; 的 ODBC 連線字串；[appserver] BusAddress，應用程式伺服器的匯流排（未設定：工作階段匯流排）。含有密碼的檔案必須只有擁有者可讀取。</translation>
    </message>
    <message>
        <source>The same settings for all users (in each of $XDG_CONFIG_DIRS), for what the user&apos;s file does not set.</source>
        <translation>供所有使用者使用的相同設定（位於 $XDG_CONFIG_DIRS 的每個目錄中），用於使用者的檔案未設定的項目。</translation>
    </message>
    <message>
        <source>The embedded SQLite database with both tables, which testtool-start creates ($XDG_DATA_HOME/testtool/testtool.sqlite).</source>
        <translation>含兩個資料表的內嵌 SQLite 資料庫，由 testtool-start 建立（$XDG_DATA_HOME/testtool/testtool.sqlite）。</translation>
    </message>
    <message>
        <source>The registrations by which the session bus starts the application server on the first click.</source>
        <translation>工作階段匯流排據以在第一次點按時啟動應用程式伺服器的登錄檔。</translation>
    </message>
    <message>
        <source>Where the window shows.</source>
        <translation>視窗顯示的位置。</translation>
    </message>
    <message>
        <source>The session bus that starts and reaches the application server.</source>
        <translation>用來啟動並連到應用程式伺服器的工作階段匯流排。</translation>
    </message>
    <message>
        <source>Where the files above are.</source>
        <translation>上述檔案所在的位置。</translation>
    </message>
    <message>
        <source>The window was closed. A click&apos;s errors show in the window, never here.</source>
        <translation>視窗已關閉。點按發生的錯誤顯示在視窗中，不會出現在這裡。</translation>
    </message>
    <message>
        <source>A wrong option.</source>
        <translation>選項錯誤。</translation>
    </message>
    <message>
        <source>Opens the window on the embedded database, as the desktop entry does.</source>
        <translation>以內嵌資料庫開啟視窗，和桌面項目的做法相同。</translation>
    </message>
    <message>
        <source>Opens it on a virtual display.</source>
        <translation>在虛擬顯示器上開啟。</translation>
    </message>
    <message>
        <source>The language of the tool&apos;s own messages and of its boxes&apos; buttons: Traditional Chinese for zh_TW, English otherwise. The server&apos;s and the database&apos;s messages are shown as they wrote them.</source>
        <translation>本工具自身訊息與其訊息框按鈕的語言：zh_TW 為正體中文，其他為英文。伺服器與資料庫的訊息則照其原文顯示。</translation>
    </message>
</context>
</TS>
