// The interface's icons: outline drawings on a 24 x 24 grid, stroked in the current colour.
// Most are the Lucide drawings; the railway ones are drawn here.
import type { CSSProperties, SVGProps } from 'react';
import {
  Activity,
  ArrowDown,
  BadgeAlert,
  Bell,
  BookOpen,
  Check,
  ChevronDown,
  ChevronLeft,
  ChevronRight,
  ChevronUp,
  CircleAlert,
  ClipboardList,
  Clock,
  Copy,
  CornerUpLeft,
  CornerUpRight,
  Download,
  ExternalLink,
  Eye,
  EyeOff,
  Fence,
  File,
  FilePlus,
  Flag,
  FolderOpen,
  Gauge,
  GitBranch,
  GripVertical,
  House,
  Info,
  Layers,
  Lightbulb,
  Lock,
  LogOut,
  Maximize,
  MessageCircleHeart,
  Moon,
  Mountain,
  Pause,
  Pencil,
  PictureInPicture2,
  Play,
  Plug,
  Plus,
  Power,
  Printer,
  Radio,
  RefreshCw,
  Road,
  Ruler,
  Save,
  Scan,
  Search,
  Send,
  Settings,
  Sparkles,
  Speaker,
  Square,
  Sun,
  Tag,
  Target,
  TramFront,
  Trash,
  Trees,
  TriangleAlert,
  WavesHorizontal,
  X,
  type IconNode,
} from 'lucide';

export interface IconProps extends Omit<SVGProps<SVGSVGElement>, 'color'> {
  size?: number | string;
  color?: string;
  marginRight?: number | string;
}

interface IconBaseProps extends IconProps {
  node: IconNode;
  iconName: string;
}

/** One icon: its drawing in an SVG that never shrinks in a flex row. */
export function IconBase({
  node,
  iconName,
  size = 14,
  color = 'currentColor',
  marginRight = 0,
  className,
  style,
  ...rest
}: IconBaseProps) {
  const merged: CSSProperties = { flexShrink: 0, marginRight, ...style };
  return (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke={color}
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      className={['lucide', `lucide-${iconName}`, className].filter(Boolean).join(' ')}
      style={merged}
      aria-hidden={rest['aria-label'] ? undefined : true}
      {...rest}
    >
      {node.map(([tag, attrs], i) => {
        const Tag = tag as 'path';
        return <Tag key={i} {...(attrs as SVGProps<SVGPathElement>)} />;
      })}
    </svg>
  );
}

function icon(name: string, node: IconNode, defaultColor?: string) {
  const defaults: IconProps = defaultColor ? { color: defaultColor } : {};
  const Icon = (props: IconProps) => <IconBase node={node} iconName={name} {...defaults} {...props} />;
  Icon.displayName = name;
  return Icon;
}

const path = (d: string): IconNode[number] => ['path', { d }];
const circle = (cx: number, cy: number, r: number): IconNode[number] => ['circle', { cx, cy, r }];
const rect = (x: number, y: number, width: number, height: number, rx = 0): IconNode[number] => [
  'rect',
  { x, y, width, height, rx },
];

// Drawings of our own.
const train: IconNode = [rect(3, 4, 18, 12, 3), path('M3 10h18'), path('M8 20l-2 2'), path('M16 20l2 2'), path('M7 16v2'), path('M17 16v2'), circle(8, 13, 0.5), circle(16, 13, 0.5)];
const block: IconNode = [path('M2 12h3'), path('M19 12h3'), rect(5, 7, 14, 10, 2), path('M9 7v10'), path('M15 7v10')];
const track: IconNode = [path('M7 2v20'), path('M17 2v20'), path('M4 6h16'), path('M4 12h16'), path('M4 18h16')];
const library: IconNode = [path('M4 20c4-10 10-14 16-16'), path('M4 15c3-6 8-9 12-10'), path('M7 14l3 3'), path('M11 9l3 3'), path('M15 5l2 3')];
const travel: IconNode = [circle(5, 18, 2), path('M7 18h6a4 4 0 0 0 0-8H9a4 4 0 0 1 0-8h6'), path('M18 2v8'), path('M18 2l3 2-3 2')];
const ramp: IconNode = [path('M2 20h20'), path('M2 20L20 8'), path('M20 8v12'), path('M8 16v4'), path('M14 12v8')];
const baseboard: IconNode = [path('M3 9l9-5 9 5-9 5z'), path('M3 9v4l9 5 9-5V9'), path('M12 14v4')];
const whistle: IconNode = [path('M3 10h9a5 5 0 1 1-5 5'), path('M12 10V7h4'), circle(12, 15, 1.5), path('M17 4l2-2'), path('M19 7h2')];
const steam: IconNode = [path('M6 20h12'), path('M8 20v-5h8v5'), path('M9 11c-2-1-2-3 0-4s2-3 0-4'), path('M15 11c-2-1-2-3 0-4s2-3 0-4')];
const fan: IconNode = [circle(12, 12, 2), path('M12 10c0-4 1-7 4-7 2 0 2 3-1 5'), path('M14 12c4 0 7 1 7 4 0 2-3 2-5-1'), path('M12 14c0 4-1 7-4 7-2 0-2-3 1-5'), path('M10 12c-4 0-7-1-7-4 0-2 3-2 5 1')];
const lights: IconNode = [circle(8, 12, 4), path('M14 8h7'), path('M14 12h8'), path('M14 16h7')];
const horn: IconNode = [path('M3 10v4h3l8 5V5L6 10z'), path('M17 9a4 4 0 0 1 0 6')];
const highHorn: IconNode = [path('M3 10v4h3l8 5V5L6 10z'), path('M18 5l3-3'), path('M18 8h4')];
const lowHorn: IconNode = [path('M3 10v4h3l8 5V5L6 10z'), path('M18 19l3 3'), path('M18 16h4')];
const twoToneHorn: IconNode = [path('M3 10v4h3l8 5V5L6 10z'), path('M17 8a5 5 0 0 1 0 8'), path('M20 5a9 9 0 0 1 0 14')];
const tortoise: IconNode = [path('M4 15a8 6 0 0 1 16 0z'), path('M20 15h2v-3'), path('M6 15v3'), path('M17 15v3'), path('M9 11l3-2 3 2')];
const closeDoors: IconNode = [rect(3, 3, 18, 18, 1), path('M12 3v18'), path('M6 12h3'), path('M15 12h3'), path('M8 10l2 2-2 2'), path('M16 10l-2 2 2 2')];
const openDoors: IconNode = [rect(3, 3, 18, 18, 1), path('M8 3v18'), path('M16 3v18'), path('M13 12h-2'), path('M10 10l-2 2 2 2'), path('M14 10l2 2-2 2')];

export const ActivityIcon = icon('activity', Activity);
export const AlertIcon = icon('alert', CircleAlert);
export const AlertTriangleIcon = icon('alert-triangle', TriangleAlert);
export const ArrowDownIcon = icon('arrow-down', ArrowDown);
export const AssistantIcon = icon('assistant', Sparkles);
export const BaseboardIcon = icon('baseboard', baseboard);
export const BellIcon = icon('bell', Bell);
export const BlockIcon = icon('block', block);
export const BookOpenIcon = icon('book-open', BookOpen);
export const CheckIcon = icon('check', Check);
export const ChevronDownIcon = icon('chevron-down', ChevronDown);
export const ChevronLeftIcon = icon('chevron-left', ChevronLeft);
export const ChevronRightIcon = icon('chevron-right', ChevronRight);
export const ChevronUpIcon = icon('chevron-up', ChevronUp);
export const ClipboardListIcon = icon('clipboard-list', ClipboardList);
export const ClockIcon = icon('clock', Clock);
export const CloseDoorsIcon = icon('close-doors', closeDoors);
export const CloseIcon = icon('close', X);
export const CopyIcon = icon('copy', Copy);
export const CurveLeftIcon = icon('curve-left', CornerUpLeft);
export const CurveRightIcon = icon('curve-right', CornerUpRight);
export const DetachIcon = icon('detach', PictureInPicture2);
export const DownloadIcon = icon('download', Download);
export const ExclamationIcon = icon('exclamation', BadgeAlert);
export const ExternalLinkIcon = icon('external-link', ExternalLink);
export const EyeIcon = icon('eye', Eye);
export const EyeOffIcon = icon('eye-off', EyeOff);
export const FanIcon = icon('fan', fan);
export const FenceIcon = icon('fence', Fence);
export const FileIcon = icon('file', File);
export const FilePlusIcon = icon('file-plus', FilePlus, 'var(--text-secondary)');
export const FitToScreenIcon = icon('fit-to-screen', Scan, 'var(--accent-color)');
export const FlagIcon = icon('flag', Flag);
export const FolderOpenIcon = icon('folder-open', FolderOpen, 'var(--text-secondary)');
export const GaugeIcon = icon('gauge', Gauge);
export const GripVerticalIcon = icon('grip-vertical', GripVertical);
export const HighHornIcon = icon('high-horn', highHorn);
export const HornIcon = icon('horn', horn);
export const HouseIcon = icon('house', House);
export const InfoIcon = icon('info', Info);
export const LayersIcon = icon('layers', Layers);
export const LibraryIcon = icon('library', library, 'rgb(148, 163, 184)');
export const LightbulbIcon = icon('lightbulb', Lightbulb);
export const LightsIcon = icon('lights', lights);
export const LockIcon = icon('lock', Lock);
export const LocomotiveIcon = icon('locomotive', TramFront);
export const LogOutIcon = icon('log-out', LogOut);
export const LowHornIcon = icon('low-horn', lowHorn);
export const MaximizeIcon = icon('maximize', Maximize);
export const MessageHeartIcon = icon('message-heart', MessageCircleHeart);
export const MoonIcon = icon('moon', Moon);
export const MountainIcon = icon('mountain', Mountain);
export const OpenDoorsIcon = icon('open-doors', openDoors);
export const PauseIcon = icon('pause', Pause);
export const PencilIcon = icon('pencil', Pencil);
export const PlayIcon = icon('play', Play);
export const PlugIcon = icon('plug', Plug);
export const PlusIcon = icon('plus', Plus);
export const PowerIcon = icon('power', Power);
export const PrinterIcon = icon('printer', Printer);
export const RampIcon = icon('ramp', ramp);
export const RefreshIcon = icon('refresh', RefreshCw);
export const RoadIcon = icon('road', Road);
export const RulerIcon = icon('ruler', Ruler, 'var(--text-secondary)');
export const SaveIcon = icon('save', Save, 'var(--text-secondary)');
export const SearchIcon = icon('search', Search, 'var(--text-secondary)');
export const SendIcon = icon('send', Send);
export const SensorIcon = icon('sensor', Radio);
export const SettingsIcon = icon('settings', Settings, 'var(--text-secondary)');
export const SpeakerIcon = icon('speaker', Speaker);
export const SquareIcon = icon('square', Square);
export const SteamIcon = icon('steam', steam);
export const SunIcon = icon('sun', Sun);
export const SwitchIcon = icon('switch', GitBranch);
export const TagIcon = icon('tag', Tag);
export const TargetIcon = icon('target', Target);
export const TortoiseIcon = icon('tortoise', tortoise);
export const TrackIcon = icon('track', track);
export const TrainIcon = icon('train', train);
export const TrashIcon = icon('trash', Trash, 'var(--danger)');
export const TravelIcon = icon('travel', travel, 'rgb(244, 63, 94)');
export const TreesIcon = icon('trees', Trees, 'rgb(74, 160, 96)');
export const TwoToneHornIcon = icon('two-tone-horn', twoToneHorn);
export const WavesIcon = icon('waves', WavesHorizontal, 'rgb(63, 127, 156)');
export const WhistleIcon = icon('whistle', whistle);
export const XIcon = icon('x', X);

/** The icon a locomotive function shows; an absent or unknown name shows the light bulb. */
export const LocoFunctionIconMap = {
  Lightbulb: LightbulbIcon,
  Sun: SunIcon,
  Moon: MoonIcon,
  Speaker: SpeakerIcon,
  Play: PlayIcon,
  Power: PowerIcon,
  Bell: BellIcon,
  Whistle: WhistleIcon,
  Steam: SteamIcon,
  Fan: FanIcon,
  Lights: LightsIcon,
  Horn: HornIcon,
  HighHorn: HighHornIcon,
  LowHorn: LowHornIcon,
  TwoToneHorn: TwoToneHornIcon,
  Tortoise: TortoiseIcon,
  CloseDoors: CloseDoorsIcon,
  OpenDoors: OpenDoorsIcon,
} as const;

export function locoFunctionIcon(name: string | null | undefined) {
  return (name && Object.hasOwn(LocoFunctionIconMap, name) ? LocoFunctionIconMap[name as keyof typeof LocoFunctionIconMap] : LightbulbIcon);
}
