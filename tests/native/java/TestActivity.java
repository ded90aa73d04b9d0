// Stands in for the game's Android activity: every native method the host
// calls, some taking int and some Integer, as an activity may declare them.
public class TestActivity {
    public static volatile String deviceId = "device-42";

    public void initTD(String language) { Recorder.note("initTD", Recorder.of(language)); }
    public void login(int type) { Recorder.note("login", Recorder.of(type)); }
    public void logout() { Recorder.note("logout"); }
    public void bind(int type) { Recorder.note("bind", Recorder.of(type)); }
    public void upload(String json, int type) { Recorder.note("upload", Recorder.of(json), Recorder.of(type)); }
    public void copyText(String text) { Recorder.note("copyText", Recorder.of(text)); }
    public void showHelp() { Recorder.note("showHelp"); }
    public void playAD(int type, String key) { Recorder.note("playAD", Recorder.of(type), Recorder.of(key)); }
    public void setTDEvent(String id) { Recorder.note("setTDEvent", Recorder.of(id)); }
    public void setTDAccount(String uid) { Recorder.note("setTDAccount", Recorder.of(uid)); }
    public void setTDServer(String val) { Recorder.note("setTDServer", Recorder.of(val)); }
    public void setTDName(String val) { Recorder.note("setTDName", Recorder.of(val)); }
    public void setTDLevel(Integer val) { Recorder.note("setTDLevel", Recorder.of(val)); }
    public void setTDReward(String flag, Integer val) { Recorder.note("setTDReward", Recorder.of(flag), Recorder.of(val)); }
    public void setTDConsume(String flag, int val) { Recorder.note("setTDConsume", Recorder.of(flag), Recorder.of(val)); }
    public void exit() { Recorder.note("exit"); }

    public String getDeviceID() {
        Recorder.note("getDeviceID");
        return deviceId;
    }

    public String getMacAddress() {
        Recorder.note("getMacAddress");
        return null;
    }
}
