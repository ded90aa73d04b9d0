import gamehost.NativeBridge;

// Stands in for the web-view plugin: records its calls and sends page
// messages to the object it was told, from a thread of its own.
public class ULiteWebView {
    private static volatile ULiteWebView last;
    private String callbackObject = "";

    public ULiteWebView() {
        Recorder.note("new ULiteWebView");
        last = this;
    }

    public void registCallBackGameObjectName(String name) {
        Recorder.note("registCallBackGameObjectName", Recorder.of(name));
        callbackObject = name;
    }

    public void show(int top, int bottom, int left, int right) { Recorder.note("show", Recorder.of(top), Recorder.of(bottom), Recorder.of(left), Recorder.of(right)); }
    public void loadUrl(String url) { Recorder.note("loadUrl", Recorder.of(url)); }
    public void close() { Recorder.note("close"); }
    public void callJs(String funName, String msg) { Recorder.note("callJs", Recorder.of(funName), Recorder.of(msg)); }

    // The page of the last web view made sends msg.
    public static void pageSends(String msg) throws InterruptedException {
        Recorder.sendFromThread(last.callbackObject, "OnJsCall", msg);
    }
}
