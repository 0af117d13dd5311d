import { Mic } from 'lucide';

import { IconBase, type IconProps } from '../../kit/icons';

export function MicIcon(props: IconProps) {
  return <IconBase node={Mic} iconName="mic" {...props} />;
}
